// The strings-table reader on arbitrary bytes: it never crashes, and a table it reads,
// written out again entry by entry with its escapes, reads back as the same table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/StringsTable.h"

namespace {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<platform::StringsTable> table =
      platform::parseStringsTable(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!table) return 0;
  std::string written;
  for (const auto& [key, value] : *table) written += quoted(key) + " = " + quoted(value) + ";\n";
  std::optional<platform::StringsTable> again = platform::parseStringsTable(written);
  if (!again || *again != *table) __builtin_trap();
  return 0;
}
