/*
 * Decodes UTF-8 one character at a time and finds where a group of characters shown as one ends.
 * graphemeClusterEnd decodes with characterAt, classifies with graphemeBreakOf, and asks joins
 * about each neighbouring pair, keeping for itself the emoji and flag rules that depend on earlier
 * characters. Malformed input still advances by one byte, so the walk always ends.
 */
#include "platform/base/Graphemes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/base/GraphemeBreakTable.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// In the order of tools/grapheme-table's kinds.
enum class GraphemeBreak : std::uint8_t {
  // These values are read straight from the low four bits of the table's entries, so reordering
  // them would misclassify characters.
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZWJ,
  RegionalIndicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
  ExtendedPictographic,
};

constexpr char32_t kFirstHangulSyllable = 0xAC00;
constexpr char32_t kHangulFinals = 28;  // a syllable without a final, then one with each

GraphemeBreak graphemeBreakOf(char32_t c) {
  if (c < 0x20) return c == '\r' ? GraphemeBreak::CR : c == '\n' ? GraphemeBreak::LF : GraphemeBreak::Control;
  if (c < 0x7F) return GraphemeBreak::Other;
  // An entry holds a range's first character shifted left by four, with its kind below. Filling
  // the key's low bits with ones places it at or after an entry for `c` itself, so the entry
  // before the upper bound is the last range starting at or before `c`.
  const std::uint32_t key = static_cast<std::uint32_t>(c) << 4 | 0xF;
  const auto* entry = std::upper_bound(std::begin(kGraphemeBreaks), std::end(kGraphemeBreaks), key) - 1;
  const auto kind = static_cast<GraphemeBreak>(*entry & 0xF);
  // Syllables with a final are told apart by arithmetic: U+AC01 is 1 past the first syllable, so
  // LVT, while U+AC1C is 28 past it and stays LV.
  if (kind == GraphemeBreak::LV && (c - kFirstHangulSyllable) % kHangulFinals != 0) return GraphemeBreak::LVT;
  return kind;
}

bool isControl(GraphemeBreak kind) {
  return kind == GraphemeBreak::Control || kind == GraphemeBreak::CR || kind == GraphemeBreak::LF;
}

// Whether Unicode's rules (GB3 to GB9b; the emoji and flag rules need what came before) keep
// `next` with `previous`.
bool joins(GraphemeBreak previous, GraphemeBreak next) {
  using enum GraphemeBreak;
  if (previous == CR && next == LF) return true;
  // Must come before the rules below, or a mark would join a preceding line feed.
  if (isControl(previous) || isControl(next)) return false;
  switch (previous) {
    case L:
      if (next == L || next == V || next == LV || next == LVT) return true;
      break;
    case LV:
    case V:
      if (next == V || next == T) return true;
      break;
    case LVT:
    case T:
      if (next == T) return true;
      break;
    case Prepend:
      return true;
    default:
      break;
  }
  return next == Extend || next == ZWJ || next == SpacingMark;
}

}  // namespace

// `at` must be less than the text's size, since the lead byte is read unchecked.
Character characterAt(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) -> char32_t { return static_cast<unsigned char>(text[i]); };
  const char32_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  const Character malformed{kReplacementCharacter, 1};
  const std::size_t bytes = lead >= 0xC2 && lead <= 0xDF   ? 2
                            : lead >= 0xE0 && lead <= 0xEF ? 3
                            : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                           : 0;
  if (bytes == 0 || at + bytes > text.size()) return malformed;
  // Keeps the lead byte's payload: for E2 82 AC the mask is 0x0F, leaving 2, and the two following
  // bytes bring the value to 0x20AC.
  char32_t value = lead & (0x7Fu >> bytes);
  for (std::size_t i = 1; i < bytes; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return malformed;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  // The least value for each length, indexed by byte count: E0 80 80 decodes to 0, below 0x800,
  // and is refused.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, surrogates and values past U+10FFFF.
  if (value < kLeast[bytes] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return malformed;
  return {value, bytes};
}

std::size_t graphemeClusterEnd(std::string_view text, std::size_t at) {
  using enum GraphemeBreak;
  if (at >= text.size()) return text.size();
  // Of two ASCII characters, only CR and LF go together.
  if (static_cast<unsigned char>(text[at]) < 0x80 && text[at] != '\r' &&
      (at + 1 == text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80))
    return at + 1;
  Character first = characterAt(text, at);
  GraphemeBreak previous = graphemeBreakOf(first.value);
  // Whether an emoji and its extenders, then maybe one joiner, end here (GB11), and how many
  // flag letters in a row (GB12, GB13).
  bool emoji = previous == ExtendedPictographic;
  int regionalIndicators = previous == RegionalIndicator ? 1 : 0;
  for (at += first.bytes; at < text.size();) {
    Character character = characterAt(text, at);
    const GraphemeBreak next = graphemeBreakOf(character.value);
    // Flag letters pair off: the second joins while the count is 1, the third finds it at 2 and
    // starts a new cluster.
    const bool joined = joins(previous, next) || (previous == ZWJ && next == ExtendedPictographic && emoji) ||
                        (previous == RegionalIndicator && next == RegionalIndicator && regionalIndicators % 2 == 1);
    if (!joined) break;
    // Updated only after the join test, which needs the state before `next`. Anything but an emoji
    // after a joiner clears it, so emoji, joiner, joiner, emoji breaks before the last.
    emoji = next == ExtendedPictographic || (emoji && previous != ZWJ && (next == Extend || next == ZWJ));
    regionalIndicators = next == RegionalIndicator ? regionalIndicators + 1 : 0;
    previous = next;
    at += character.bytes;
  }
  return at;
}
