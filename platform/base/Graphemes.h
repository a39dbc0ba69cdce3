#pragma once
// Characters of UTF-8 text, and the groups of them shown as one (Unicode's extended grapheme
// clusters): where a text can be cut without splitting a letter from its marks, a syllable, a
// joined emoji or a flag.

#include <cstddef>
#include <string_view>

struct Character {
  char32_t value;
  std::size_t bytes;
};

// The character at `at`, or U+FFFD of one byte where no well-formed one starts.
Character characterAt(std::string_view text, std::size_t at);

// The end of the extended grapheme cluster that starts at `at` (a cluster's start) in `text`.
std::size_t graphemeClusterEnd(std::string_view text, std::size_t at);
