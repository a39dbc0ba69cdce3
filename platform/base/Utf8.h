#pragma once
// Whether bytes are text: well-formed UTF-8 (RFC 3629), the only encoding the settings file,
// desktop entries and the notification server take.

#include <string_view>

namespace platform {

// False for a stray continuation byte, a sequence cut short, an overlong form, a surrogate or a
// code point beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace platform
