/*
 * A one-pass parser that turns the text into a key and value map, or into nothing at the first
 * malformed entry. The reader keeps a single position that each helper moves forward, and failure
 * is passed up as false without backing up.
 */
#include "platform/base/StringsTable.h"

namespace platform {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<StringsTable> table() {
    StringsTable entries;
    for (;;) {
      if (!skipSpaceAndComments()) return std::nullopt;
      // The end of the text is accepted only here, between entries; anywhere inside an entry it
      // fails.
      if (pos_ == text_.size()) return entries;
      std::string key, value;
      if (!quoted(key) || !skipSpaceAndComments() || !take('=') || !skipSpaceAndComments() || !quoted(value) ||
          !skipSpaceAndComments() || !take(';'))
        return std::nullopt;
      entries.insert_or_assign(std::move(key), std::move(value));
    }
  }

 private:
  bool take(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // False only for a comment that is never closed.
  bool skipSpaceAndComments() {
    for (;;) {
      while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                                     text_[pos_] == '\r'))
        ++pos_;
      std::string_view rest = text_.substr(pos_);
      if (rest.starts_with("/*")) {
        std::size_t end = rest.find("*/", 2);
        if (end == std::string_view::npos) return false;
        pos_ += end + 2;
      } else if (rest.starts_with("//")) {
        std::size_t end = rest.find('\n');
        // Stops on the line break, which the next round skips as space.
        pos_ = end == std::string_view::npos ? text_.size() : pos_ + end;
      } else {
        return true;
      }
    }
  }

  bool quoted(std::string& out) {
    if (!take('"')) return false;
    // The two strings run in parallel: 'n' is at index 2 of the first, and index 2 of the second
    // is a line break. Keep their order in step when adding an escape.
    static constexpr std::string_view kEscapes = "\"\\ntr", kMeanings = "\"\\\n\t\r";
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      std::size_t known = pos_ < text_.size() ? kEscapes.find(text_[pos_++]) : std::string_view::npos;
      // A backslash at the very end and an unknown escape both reject the whole table.
      if (known == std::string_view::npos) return false;
      out += kMeanings[known];
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<StringsTable> parseStringsTable(std::string_view text) { return Reader(text).table(); }

}  // namespace platform
