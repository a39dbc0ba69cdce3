/*
 * Turns the text of a settings file into a Dictionary, and a Dictionary back into such text.
 * Reading is recursive descent over one offset that only moves forward: file() reads the outer
 * object, and value() picks the reader for each nested value by its first character. A syntax
 * error comes back as null through every level, leaving the offset where reading stopped. A text
 * that is not UTF-8 is no error: string() counts it, and the settings object drops the member
 * during which the count rose. Writing recurses in the same shape, appending to one string.
 */
#include "platform/base/SettingsFile.h"

#include <charconv>

#include "platform/UserDefaults.h"
#include "platform/base/Utf8.h"

namespace platform {

namespace {

// Good for one pass, since the offset and the count are never reset. The offset never passes the
// end of the text, because each advance follows a check that the characters are there; substr() in
// takeWord() and the subtraction in hex4() rely on that.
class Reader {
 public:
  Reader(std::string_view text, std::map<std::string, std::size_t>* members) : text_(text), members_(members) {}
  std::size_t position() const { return pos_; }

  Ref<Dictionary> file(std::size_t& leftOut) {
    skipSpace();
    if (peek() != '{') return nullptr;
    // The object itself is one level above the settings, each of which may be as deep as the store allows.
    Ref<Dictionary> settings = object(kPropertyListMaxDepth, &leftOut);
    skipSpace();
    // Only blanks may follow the object; anything else leaves the offset short of the end and the
    // whole file is refused.
    if (!settings || pos_ != text_.size()) return nullptr;
    return settings;
  }

 private:
  // The '\0' at the end matches no character the callers look for, so they need no separate end
  // check.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool atEnd() const { return pos_ >= text_.size(); }
  bool take(char c) {
    if (atEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool takeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  // `depth` counts the levels left for this value and those nested in it, as the store counts them.
  Ref<Object> value(int depth) {
    // The settings' own values start with the full allowance and each container passes on one
    // less. With 2 left, an array may hold numbers; an array inside it may only be empty, because
    // its items would get 0.
    if (depth <= 0) return nullptr;
    skipSpace();
    char c = peek();
    if (c == '{') return object(depth - 1);
    if (c == '[') return array(depth - 1);
    if (c == '"') {
      std::string text;
      return string(text) ? String::create(std::move(text)) : nullptr;
    }
    // The boolean objects are borrowed, so the handle takes its own reference; adopting them would
    // later release one it never had.
    if (takeWord("true")) return Ref<Object>::retain(Number::boolean(true));
    if (takeWord("false")) return Ref<Object>::retain(Number::boolean(false));
    // Whatever is left must be a number, so null and unknown words fail there for want of a digit.
    return number();
  }

  // `leftOut`, for the settings object only, counts its members left out for holding a text
  // that is not UTF-8 anywhere in them; nested objects leave that to the setting they are in.
  Ref<Dictionary> object(int depth, std::size_t* leftOut = nullptr) {
    ++pos_;
    Ref<Dictionary> dictionary = Dictionary::create();
    skipSpace();
    if (take('}')) return dictionary;
    do {
      skipSpace();
      // Taken before the key is read, so that a bad name counts against the member just as a bad
      // value does.
      const std::size_t nonTextsBefore = nonTexts_;
      std::string key;
      const std::size_t keyAt = pos_;
      // Also refuses a comma before the closing brace, as the loop then finds '}' where a name
      // must start.
      if (peek() != '"' || !string(key)) return nullptr;
      // Recorded before the value is read, so a member that fails or is left out still has its
      // position. A repeated name keeps the later one.
      if (leftOut && members_) (*members_)[key] = keyAt;
      skipSpace();
      if (!take(':')) return nullptr;
      Ref<Object> item = value(depth);
      if (!item) return nullptr;
      // The count covers the value at every depth: one bad text inside a nested array drops the
      // whole setting, and several in one setting still add only 1.
      if (leftOut && nonTexts_ != nonTextsBefore)
        ++*leftOut;
      else
        dictionary->set(key, std::move(item));
      skipSpace();
    } while (take(','));
    return take('}') ? dictionary : nullptr;
  }

  Ref<Object> array(int depth) {
    ++pos_;
    std::vector<Ref<Object>> items;
    skipSpace();
    if (take(']')) return Array::create();
    do {
      Ref<Object> item = value(depth);
      if (!item) return nullptr;
      items.push_back(std::move(item));
      skipSpace();
    } while (take(','));
    return take(']') ? Array::create(std::move(items)) : nullptr;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(std::uint32_t& unit) {
    if (text_.size() - pos_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      int digit = hexDigit(text_[pos_++]);
      if (digit < 0) return false;
      unit = unit * 16 + std::uint32_t(digit);
    }
    return true;
  }

  // A \u escape, with a surrogate pair joined; a lone surrogate is not a character.
  bool codePoint(std::string& out) {
    std::uint32_t unit = 0;
    // A low surrogate cannot come first; a high one must be followed at once by a second escape
    // holding a low one.
    if (!hex4(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!takeWord("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, written
      // below as the bytes F0 9F 98 80.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
    if (unit < 0x80) {
      put(unit);
    } else if (unit < 0x800) {
      put(0xC0 | (unit >> 6));
      put(0x80 | (unit & 0x3F));
    } else if (unit < 0x10000) {
      put(0xE0 | (unit >> 12));
      put(0x80 | ((unit >> 6) & 0x3F));
      put(0x80 | (unit & 0x3F));
    } else {
      put(0xF0 | (unit >> 18));
      put(0x80 | ((unit >> 12) & 0x3F));
      put(0x80 | ((unit >> 6) & 0x3F));
      put(0x80 | (unit & 0x3F));
    }
    return true;
  }

  bool string(std::string& out) {
    ++pos_;
    while (!atEnd()) {
      char c = text_[pos_++];
      if (c == '"') {
        // Checked once the text is complete, since a character's bytes arrive one at a time.
        // Reading goes on either way, so the members after it are still found.
        if (!isUtf8(out)) ++nonTexts_;
        return true;
      }
      // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused
      // as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (atEnd()) return false;
      char escape = text_[pos_++];
      // The two strings pair up by index: 'n' is at 5 in the first, and the line feed is at 5 in
      // the second.
      static constexpr std::string_view kEscapes = "\"\\/bfnrt", kMeanings = "\"\\/\b\f\n\r\t";
      std::size_t known = kEscapes.find(escape);
      if (known != std::string_view::npos)
        out += kMeanings[known];
      else if (escape != 'u' || !codePoint(out))
        return false;
    }
    return false;
  }

  Ref<Object> number() {
    std::size_t start = pos_;
    take('-');
    auto digits = [this] {
      std::size_t first = pos_;
      while (peek() >= '0' && peek() <= '9') ++pos_;
      return pos_ - first;
    };
    if (take('0')) {
      // A leading zero must stand alone: 0 and 0.5 pass, 012 does not.
      if (peek() >= '0' && peek() <= '9') return nullptr;
    } else if (digits() == 0) {
      return nullptr;
    }
    bool integral = true;
    if (take('.')) {
      integral = false;
      if (digits() == 0) return nullptr;
    }
    if (take('e') || take('E')) {
      integral = false;
      if (!take('+')) take('-');
      if (digits() == 0) return nullptr;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    std::int64_t integer = 0;
    // An integer too large for 64 bits falls through and is read as floating point:
    // 9223372036854775807 stays an integer, 9223372036854775808 does not.
    if (integral && std::from_chars(first, last, integer).ec == std::errc()) return Number::integer(integer);
    double floating = 0.0;
    if (std::from_chars(first, last, floating).ec != std::errc()) return nullptr;
    return Number::floating(floating);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // Strings read so far whose bytes are not UTF-8.
  std::size_t nonTexts_ = 0;
  // Where the settings object's members begin, when asked.
  std::map<std::string, std::size_t>* members_;
};

void writeString(std::string& out, const std::string& text) {
  out += '"';
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void writeValue(std::string& out, const Object* value, const std::string& indent);

// Puts each item on its own line, two spaces deeper than the container, and hands that deeper
// indent to writeItem for containers nested in it. An empty container stays on one line.
template <class Items, class WriteItem>
void writeContainer(std::string& out, char open, char close, const Items& items, const std::string& indent,
                    WriteItem writeItem) {
  out += open;
  if (items.empty()) {
    out += close;
    return;
  }
  std::string inner = indent + "  ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i ? ",\n" : "\n";
    out += inner;
    writeItem(items[i], inner);
  }
  out += "\n" + indent + close;
}

void writeValue(std::string& out, const Object* value, const std::string& indent) {
  if (const String* text = as<String>(value)) {
    writeString(out, text->text());
  } else if (const Array* array = as<Array>(value)) {
    writeContainer(out, '[', ']', array->items(), indent,
                   [&out](const Ref<Object>& item, const std::string& inner) { writeValue(out, item.get(), inner); });
  } else if (const Dictionary* dictionary = as<Dictionary>(value)) {
    writeContainer(out, '{', '}', dictionary->entries(), indent, [&out](const auto& entry, const std::string& inner) {
      writeString(out, entry.first);
      out += ": ";
      writeValue(out, entry.second.get(), inner);
    });
  } else if (const Number* number = asNumber(value)) {
    if (number->kind() == Number::Kind::Boolean) {
      out += number->boolValue() ? "true" : "false";
    } else {
      std::string digits = number->description();
      // A floating-point value keeps a fraction or an exponent so that it reads back as one.
      if (number->kind() == Number::Kind::Floating && digits.find_first_of(".e") == std::string::npos) digits += ".0";
      out += digits;
    }
  }
}

}  // namespace

Ref<Dictionary> parseSettingsFile(std::string_view text, std::size_t* leftOut, SettingsFilePositions* positions) {
  std::size_t left = 0;
  Reader reader(text, positions ? &positions->members : nullptr);
  Ref<Dictionary> settings = reader.file(left);
  // A failed read reports 0, not the number counted before it stopped.
  if (leftOut) *leftOut = settings ? left : 0;
  // Set on success too, where it equals the length of the text.
  if (positions) positions->stoppedAt = reader.position();
  return settings;
}

std::string settingsFileText(const Dictionary& settings) {
  std::string out;
  writeValue(out, &settings, "");
  return out + "\n";
}

}  // namespace platform
