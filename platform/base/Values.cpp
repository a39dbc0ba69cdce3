/*
 * Gives the boxed attribute values their comparison, text form, parsing and lookup. An isEqual
 * first narrows the other object to its own class and answers false on a mismatch; collections
 * then pass their items to equal(), so nested collections compare by content. A dictionary holds
 * its entries in a vector and their positions in a hash index, and set and remove must keep the
 * two in step. The constants from str and Number::boolean are shared by their callers and outlive
 * them.
 */
#include "platform/base/Values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace platform {

bool String::isEqual(const Object& other) const {
  const String* text = as<String>(&other);
  return text && text->text_ == text_;
}

// Marks where the number ends by hand, then gives strtof just that slice. For "0x10" the slice is
// "0", so strtof never sees the "x" and cannot read it as hexadecimal.
float String::floatValue() const {
  const char* p = text_.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  // Only a plain decimal number counts: no hexadecimal, no "inf" or "nan".
  const char* end = p;
  if (*end == '+' || *end == '-') ++end;
  const char* digits = end;
  while (*end >= '0' && *end <= '9') ++end;
  bool any = end != digits;
  if (*end == '.') {
    const char* fraction = ++end;
    while (*end >= '0' && *end <= '9') ++end;
    any = any || end != fraction;
  }
  // A sign or a point with no digit on either side, such as "+" or "-.", is no number.
  if (!any) return 0.0f;
  // The exponent joins the slice only when a digit follows it, so "3e" and "3e+" both read as 3.
  if (*end == 'e' || *end == 'E') {
    const char* exponent = end + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    if (*exponent >= '0' && *exponent <= '9') {
      end = exponent;
      while (*end >= '0' && *end <= '9') ++end;
    }
  }
  return std::strtof(std::string(p, end).c_str(), nullptr);
}

String* str(std::string_view text) {
  // Process-lived storage: a deque keeps every constant at its address.
  static std::deque<String> constants;
  static std::unordered_map<std::string_view, String*> table;
  auto found = table.find(text);
  if (found != table.end()) return found->second;
  String* constant = Object::immortal(&constants.emplace_back(std::string(text)));
  // The key is a view of the constant's own text, not of the argument, whose storage may be gone
  // by the next lookup.
  table.emplace(constant->text(), constant);
  return constant;
}

Ref<Number> Number::floating(double value) {
  return make<Number>(Kind::Floating, 0, value);
}

Number* Number::boolean(bool value) {
  // Both fields are filled, so doubleValue and longValue need no case for booleans, and true
  // equals the number 1.
  static Number no(Kind::Boolean, 0, 0.0), yes(Kind::Boolean, 1, 1.0);
  static Number* const constants[2] = {Object::immortal(&no), Object::immortal(&yes)};
  return constants[value ? 1 : 0];
}

// NaN fails both range comparisons, so the negated test sends it to 0 as well; -2.7 gives -2.
std::int64_t Number::longValue() const {
  if (kind_ != Kind::Floating) return integer_;
  // Truncation toward zero; values without a 64-bit truncation give 0 rather than undefined behaviour.
  if (!(floating_ > -9223372036854775808.0 && floating_ < 9223372036854775808.0)) return 0;
  return static_cast<std::int64_t>(floating_);
}

std::string Number::description() const {
  if (kind_ != Kind::Floating) return std::to_string(integer_);
  char text[64];
  // This form of to_chars writes the shortest digits that read back as the same double: 0.1 gives
  // "0.1" and 5.0 gives "5", without a fraction. It adds no terminator, so the length comes from
  // result.ptr.
  auto result = std::to_chars(text, text + sizeof text, floating_);
  return std::string(text, result.ptr);
}

bool Number::isEqual(const Object& other) const {
  const Number* number = asNumber(&other);
  if (!number) return false;
  // Two integers compare as integers because a double cannot tell 9007199254740992 from
  // 9007199254740993. Once either side is floating, both compare as doubles.
  if (kind_ != Kind::Floating && number->kind_ != Kind::Floating) return integer_ == number->integer_;
  return doubleValue() == number->doubleValue();
}

// A boolean is a Number object that reports its own type id, so both ids have to be accepted
// before the cast.
Number* asNumber(const Object* object) {
  if (!object) return nullptr;
  TypeID type = object->typeID();
  return type == TypeID::Number || type == TypeID::Boolean ? static_cast<Number*>(const_cast<Object*>(object)) : nullptr;
}

Ref<Array> Array::create(std::vector<Ref<Object>> items) {
  Ref<Array> array = make<Array>(false);
  array->items_ = std::move(items);
  return array;
}

Ref<Array> Array::ofStrings(std::initializer_list<std::string_view> texts) {
  std::vector<Ref<Object>> items;
  items.reserve(texts.size());
  for (std::string_view text : texts) items.push_back(String::create(std::string(text)));
  return create(std::move(items));
}

std::string Array::description() const {
  std::string text = "(";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    text += i ? ", " : "";
    text += items_[i] ? items_[i]->description() : "(null)";
  }
  return text + ")";
}

bool Array::isEqual(const Object& other) const {
  const Array* array = as<Array>(&other);
  if (!array || array->items_.size() != items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!equal(items_[i].get(), array->items_[i].get())) return false;
  return true;
}

std::size_t Array::indexOf(const Object* object) const {
  // Null is never found, even when the array has an empty slot.
  if (!object) return npos;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (equal(items_[i].get(), object)) return i;
  return npos;
}

std::string Dictionary::description() const {
  std::string text = "{";
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    text += i ? "; " : "";
    text += entries_[i].first + " = " + (entries_[i].second ? entries_[i].second->description() : "(null)");
  }
  return text + "}";
}

// Keys are unique, so equal counts and a match for each key here are enough; insertion order plays
// no part.
bool Dictionary::isEqual(const Object& other) const {
  const Dictionary* dictionary = as<Dictionary>(&other);
  if (!dictionary || dictionary->count() != count()) return false;
  for (const auto& [key, value] : entries_)
    if (!equal(value.get(), dictionary->get(key))) return false;
  return true;
}

// The pointer is borrowed: the dictionary keeps ownership, and replacing or removing the entry may
// destroy the object.
Object* Dictionary::get(std::string_view key) const {
  auto found = index_.find(std::string(key));
  return found == index_.end() ? nullptr : entries_[found->second].second.get();
}

void Dictionary::set(std::string_view key, Ref<Object> value) {
  // The size before insertion is the position a new entry will take. For a key already present,
  // emplace leaves the stored position alone, so the value is replaced in place and the order
  // holds.
  auto [found, added] = index_.emplace(std::string(key), entries_.size());
  if (added)
    entries_.emplace_back(std::string(key), std::move(value));
  else
    entries_[found->second].second = std::move(value);
}

void Dictionary::remove(std::string_view key) {
  auto found = index_.find(std::string(key));
  if (found == index_.end()) return;
  std::size_t removed = found->second;
  index_.erase(found);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(removed));
  // Entries behind the removed one moved down a place, so their positions are written again:
  // taking "b" out of a, b, c moves c from 2 to 1.
  for (std::size_t i = removed; i < entries_.size(); ++i) index_[entries_[i].first] = i;
}

std::string Date::description() const {
  char text[48];
  std::snprintf(text, sizeof text, "<Date %.3f s>", seconds_);
  return text;
}

bool Date::isEqual(const Object& other) const {
  const Date* date = as<Date>(&other);
  return date && date->seconds_ == seconds_;
}

std::string Data::description() const { return "<Data of " + std::to_string(bytes_.size()) + " bytes>"; }

bool Data::isEqual(const Object& other) const {
  const Data* data = as<Data>(&other);
  return data && data->bytes_ == bytes_;
}

namespace {

bool isURLCharacter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

Ref<URL> URL::withString(std::string_view text) {
  // An absolute URL: a scheme, a colon, then only URL characters with well-formed escapes.
  std::size_t colon = text.find(':');
  // Text without a colon, or with nothing before it, has no scheme.
  if (colon == 0 || colon == std::string_view::npos) return nullptr;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // A scheme starts with a letter; digits, "+", "-" and "." may only follow.
    if (!(letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) return nullptr;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isURLCharacter(static_cast<unsigned char>(text[i]))) return nullptr;
    // The length is tested first so that an escape cut off at the end, as in "a:%4", is refused
    // without reading past the text.
    if (text[i] == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return nullptr;
  }
  return make<URL>(std::string(text));
}

Ref<URL> URL::fileURL(std::string_view path, bool isDirectory) {
  std::string text = "file://" + std::string(path);
  if (isDirectory && (text.empty() || text.back() != '/')) text += '/';
  return make<URL>(std::move(text));
}

bool URL::isEqual(const Object& other) const {
  const URL* url = as<URL>(&other);
  return url && url->text_ == text_;
}

std::string URL::path() const {
  if (!isFileURL()) return {};
  std::string path = text_.substr(7);
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace platform
