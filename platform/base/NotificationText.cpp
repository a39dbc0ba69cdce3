#include "platform/base/NotificationText.h"

#include <vector>

#include "platform/base/Graphemes.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr std::string_view kEllipsis = "\u2026";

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

// `body` as `spell` writes it, cut before the first character shown apart whose writing would
// pass the bound with the ellipsis's, or whole where it fits.
std::string spelledWithin(std::string_view body, Spelling spell) {
  auto spelledBytes = [&](std::string_view piece) { return spell ? spell(piece).size() : piece.size(); };
  if (body.size() <= kMostNotificationBodyBytes) {
    std::string whole = withPairedIsolates(body);
    if (!spell) return whole;
    if (std::string written = spell(whole); written.size() <= kMostNotificationBodyBytes) return written;
  }
  const std::size_t most = kMostNotificationBodyBytes - spelledBytes(kEllipsis);
  std::size_t cut = 0;
  for (std::size_t written = 0, next; cut < body.size(); cut = next) {
    next = graphemeClusterEnd(body, cut);
    written += spelledBytes(body.substr(cut, next - cut));
    if (written > most) break;
  }
  // After the cut, which can leave an isolate open.
  std::string kept = withPairedIsolates(std::string(body.substr(0, cut)) + std::string(kEllipsis));
  return spell ? spell(kept) : kept;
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
  return spelledWithin(body, nullptr);
}

std::string spelledNotificationBody(std::string_view body, Spelling spell) { return spelledWithin(body, spell); }
