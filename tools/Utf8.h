#pragma once
// UTF-8 well-formedness, shared by the scenario reader (which accepts only UTF-8 text) and the
// JSON transcript (which must never write malformed UTF-8).

#include <cstddef>
#include <string_view>

namespace tool {

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when none does
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut-off end).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

bool isUtf8(std::string_view text);

}  // namespace tool
