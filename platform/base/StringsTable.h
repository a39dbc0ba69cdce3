#pragma once
// A table of localised texts in the ".strings" form: entries `"key" = "value";`, with
// C-style comments between them and the escapes \" \\ \n \t \r inside the quotes.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

using StringsTable = std::unordered_map<std::string, std::string>;

// The table's entries, or nothing when `text` is not such a table. A repeated key keeps its last value.
std::optional<StringsTable> parseStringsTable(std::string_view text);

}  // namespace platform
