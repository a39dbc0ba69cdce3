#pragma once
// UTF-8 well-formedness (RFC 3629): the only text the settings file, desktop entries, the
// notification server, scenarios and the JSON transcript take.

#include <cstddef>
#include <string_view>

namespace platform {

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when none does
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut-off end).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

bool isUtf8(std::string_view text);

}  // namespace platform
