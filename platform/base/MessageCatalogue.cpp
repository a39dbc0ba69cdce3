/*
 * Reads a compiled gettext catalogue into a map from source text to translated forms.
 * MessageCatalogue::parse checks the header, then walks the tables of originals and translations
 * in step, with Bytes bounding each read; one bad entry discards the whole result. The map copies
 * its texts, so the input bytes need not outlive parsing.
 */
#include "platform/base/MessageCatalogue.h"

#include <cstdint>

namespace platform {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
// What the magic number gives when a big-endian file is read as little-endian, the order tried
// first.
constexpr std::uint32_t kSwappedMagic = 0xde120495;
constexpr char kContextEnd = '\x04';

class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  // Assembles the number byte by byte, most significant first, so the result does not depend on
  // the machine's own byte order.
  bool word(std::size_t offset, bool swapped, std::uint32_t& out) const {
    // Subtracting after the first test cannot wrap, whereas offset + 4 could.
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint32_t byte = static_cast<unsigned char>(bytes_[offset + std::size_t(swapped ? i : 3 - i)]);
      out = (out << 8) | byte;
    }
    return true;
  }

  // The `index`th string of the table at `table`: its length and offset, and its terminating
  // NUL, all inside the bytes.
  bool string(std::size_t table, std::uint32_t index, bool swapped, std::string_view& out) const {
    std::uint32_t length = 0, offset = 0;
    const std::size_t entry = table + std::size_t(index) * 8;
    if (!word(entry, swapped, length) || !word(entry + 4, swapped, offset)) return false;
    // "<=" leaves room for the NUL: in 10 bytes, a string at offset 6 may have length 3 but not 4.
    if (offset > bytes_.size() || bytes_.size() - offset <= length || bytes_[offset + length] != '\0') return false;
    out = bytes_.substr(offset, length);
    return true;
  }

 private:
  std::string_view bytes_;
};

// Empty pieces are kept so that plural forms hold their positions: "a", NUL, NUL, "b" gives "a",
// "" and "b".
std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\0', start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::optional<MessageCatalogue> MessageCatalogue::parse(std::string_view bytes) {
  Bytes file(bytes);
  std::uint32_t magic = 0;
  if (!file.word(0, false, magic) || (magic != kMagic && magic != kSwappedMagic)) return std::nullopt;
  const bool swapped = magic == kSwappedMagic;
  std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
  // The major revision is the upper 16 bits; 0 and 1 are accepted, with any minor one.
  if (!file.word(4, swapped, revision) || !file.word(8, swapped, count) || !file.word(12, swapped, originals) ||
      !file.word(16, swapped, translations) || (revision >> 16) > 1)
    return std::nullopt;
  // Each entry takes 16 bytes of the tables: more than the file can hold is not a catalogue.
  if (count > bytes.size() / 16) return std::nullopt;
  MessageCatalogue catalogue;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view original, translated;
    if (!file.string(originals, i, swapped, original) || !file.string(translations, i, swapped, translated))
      return std::nullopt;
    // The empty original is gettext's header entry, metadata and not a message.
    if (original.empty() || translated.empty()) continue;
    const std::size_t contextEnd = original.find(kContextEnd);
    const bool inContext = contextEnd != std::string_view::npos;
    // Drops the context and its separator, leaving the bare text as the key.
    if (inContext) original.remove_prefix(contextEnd + 1);
    std::vector<std::string> forms = split(translated);
    // A text without context overwrites, one with a context only fills a gap, so the former wins
    // in either file order; among contexts the first stays.
    for (const std::string& msgid : split(original)) {
      if (inContext)
        catalogue.entries_.try_emplace(msgid, forms);
      else
        catalogue.entries_.insert_or_assign(msgid, forms);
    }
  }
  return catalogue;
}

// The reference points into the catalogue, or to a shared empty list, so a found one must not
// outlive the catalogue.
const std::vector<std::string>& MessageCatalogue::translations(std::string_view msgid) const {
  static const std::vector<std::string> none;
  auto found = entries_.find(std::string(msgid));
  return found == entries_.end() ? none : found->second;
}

}  // namespace platform
