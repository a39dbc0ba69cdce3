#include "app/NotificationText.h"

#include <vector>

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::string_view kEllipsis = "\u2026";

struct Character {
  char32_t value;
  std::size_t bytes;
};

// The character at `at`, or U+FFFD of one byte where no well-formed one starts.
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
  char32_t value = lead & (0x7Fu >> bytes);
  for (std::size_t i = 1; i < bytes; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return malformed;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, surrogates and values past U+10FFFF.
  if (value < kLeast[bytes] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return malformed;
  return {value, bytes};
}

// Unicode's directional embeddings and overrides, and their end: each reorders what follows
// it, unseen, up to its end or its line's (an override shows "invoice\u202Efdp.exe" as
// "invoiceexe.pdf", also inside an isolate), and since Unicode 6.3 isolates do what they were for.
bool isEmbeddingOrOverride(char32_t c) { return c >= 0x202A && c <= 0x202E; }

// Isolates keep what they hold from the text around it, as nautilus's Persian status texts
// keep the file names in them; one that is not closed on its line would reorder the rest of it.
// The marks (U+200E, U+200F, U+061C) stay as they are: each acts as one unseen letter, as a
// letter of a right-to-left script would, and the right-to-left translations of the file
// managers' status texts need them to read in order.
bool opensAnIsolate(char32_t c) { return c >= 0x2066 && c <= 0x2068; }
constexpr std::size_t kIsolateBytes = 3;  // in UTF-8
constexpr char32_t kPopDirectionalIsolate = 0x2069;

// The common characters that belong to the one before them on the screen: combining marks,
// Japanese sound marks, Hangul vowels and finals of decomposed names, variation selectors,
// the emoji joiner, skin tones and tags.
bool joinsThePrevious(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  constexpr Range kJoining[] = {{0x0300, 0x036F}, {0x1160, 0x11FF},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
                                {0x200D, 0x200D}, {0x20D0, 0x20FF},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},
                                {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF}};
  for (const Range& range : kJoining)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

bool startsACharacter(std::string_view text, std::size_t at) {
  return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// The last place at or before `at` that splits neither a character of well-formed `text` nor
// what is shown as one.
std::size_t cutBefore(std::string_view text, std::size_t at) {
  while (at > 0 && !startsACharacter(text, at)) --at;
  while (at > 0) {
    std::size_t previous = at - 1;
    while (previous > 0 && !startsACharacter(text, previous)) --previous;
    if (!joinsThePrevious(characterAt(text, at).value) && characterAt(text, previous).value != kZeroWidthJoiner) break;
    at = previous;
  }
  return at;
}

// Well-formed `text` without the isolates left open at the end of their line, nor the ends of
// isolates that were not open.
std::string withPairedIsolates(std::string_view text) {
  std::string kept;
  std::vector<std::size_t> open;  // where each isolate still open on the line starts in `kept`
  auto dropOpen = [&] {
    for (auto start = open.rbegin(); start != open.rend(); ++start) kept.erase(*start, kIsolateBytes);
    open.clear();
  };
  for (std::size_t at = 0; at < text.size();) {
    Character character = characterAt(text, at);
    if (character.value == '\n') dropOpen();
    if (opensAnIsolate(character.value)) open.push_back(kept.size());
    bool closes = character.value == kPopDirectionalIsolate;
    if (!closes || !open.empty()) kept += text.substr(at, character.bytes);
    if (closes && !open.empty()) open.pop_back();
    at += character.bytes;
  }
  dropOpen();
  return kept;
}

}  // namespace

std::string notificationBody(std::string_view text) {
  std::string body;
  // Read no further than the bound needs: a text can be megabytes long.
  for (std::size_t at = 0; at < text.size() && body.size() <= kMostNotificationBodyBytes;) {
    Character character = characterAt(text, at);
    if (character.value == kReplacementCharacter && character.bytes == 1)
      body += "\uFFFD";
    else if (!isEmbeddingOrOverride(character.value))
      body += text.substr(at, character.bytes);
    at += character.bytes;
  }
  if (body.size() > kMostNotificationBodyBytes) {
    body.resize(cutBefore(body, kMostNotificationBodyBytes - kEllipsis.size()));
    body += kEllipsis;
  }
  // After the cut, which can leave an isolate open.
  return withPairedIsolates(body);
}
