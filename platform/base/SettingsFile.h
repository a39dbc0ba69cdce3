#pragma once
// The text of the settings file: one JSON object (RFC 8259) whose members are the
// settings, written one per line in the store's order. Texts are JSON strings (bytes other
// than quotes, backslashes and control characters are kept as they are), booleans are true
// and false, integers are numbers without fraction or exponent that fit 64 bits, every other
// number is a floating-point value; arrays and objects nest as in the store. JSON's null,
// numbers beyond the floating-point range, nesting deeper than the store allows and anything
// after the object make the whole file unreadable. A repeated member keeps its last value.
// Texts must be UTF-8: a setting whose name or value holds bytes that are not is left out,
// and the others are read (the store never writes one: it refuses such a text).

#include <map>
#include <string>
#include <string_view>

#include "platform/base/Values.h"

namespace platform {

// Where the reading of a file stopped when it failed, and where each member of its object
// begins: byte offsets into the text, for a reader that says what is wrong where.
struct SettingsFilePositions {
  std::size_t stoppedAt = 0;
  std::map<std::string, std::size_t> members;
};

// The settings in `text`, or null when it is not a settings file; `leftOut`, when given, is
// how many settings were left out for text that is not UTF-8. Pure: reads nothing else.
Ref<Dictionary> parseSettingsFile(std::string_view text, std::size_t* leftOut = nullptr,
                                  SettingsFilePositions* positions = nullptr);
// The file text for `settings`, which must hold property-list values only; parsing it gives
// back equal settings.
std::string settingsFileText(const Dictionary& settings);

}  // namespace platform
