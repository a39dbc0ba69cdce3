/*
 * Reads and writes settings through the installed store and converts what it holds to the type
 * asked for. The typed reads fetch through defaultsObjectForKey, then pick a conversion by the
 * object's kind; the typed writes wrap their value in a Number and go through
 * defaultsSetObject_forKey. copyPropertyList stands apart: it checks and copies a value in one
 * recursive pass.
 */
#include "platform/UserDefaults.h"

#include <cmath>
#include <limits>

#include "platform/base/ReleaseScope.h"
#include "platform/base/Utf8.h"

namespace platform {

namespace {

UserDefaultsService* service() { return installed<UserDefaultsService>(); }

// Null when `value` is not a property list within `depth` levels.
Ref<Object> copyWithin(const Object* value, int depth) {
  // Texts and numbers use up a level too: from 32, a text inside 31 nested arrays is copied and
  // one inside 32 is refused. The limit also ends the recursion on a cycle.
  if (!value || depth <= 0) return nullptr;
  if (const Array* array = as<Array>(value)) {
    std::vector<Ref<Object>> items;
    items.reserve(array->count());
    for (const Ref<Object>& item : array->items()) {
      items.push_back(copyWithin(item.get(), depth - 1));
      // One item that cannot be copied rejects the whole collection, so no partial copy gets out.
      if (!items.back()) return nullptr;
    }
    return Array::create(std::move(items));
  }
  if (const Dictionary* dictionary = as<Dictionary>(value)) {
    Ref<Dictionary> copy = Dictionary::create(dictionary->count());
    for (const auto& [key, item] : dictionary->entries()) {
      if (!isUtf8(key)) return nullptr;
      Ref<Object> itemCopy = copyWithin(item.get(), depth - 1);
      if (!itemCopy) return nullptr;
      copy->set(key, std::move(itemCopy));
    }
    return copy;
  }
  // Texts and numbers cannot change, so the copy may share them.
  const Number* number = asNumber(value);
  const String* text = as<String>(value);
  if ((text && isUtf8(text->text())) || (number && std::isfinite(number->doubleValue())))
    return Ref<Object>::retain(const_cast<Object*>(value));
  return nullptr;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// boolValue of a text.
bool textTruth(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  // Takes one sign at most: "-007" reaches the 7 and is true, while "--1" stops at the second sign
  // and "0.5" at the point, both false.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  // Empty and all-zero texts end here, before text[i] is read.
  if (i == text.size()) return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// integerValue of a text: the leading decimal integer, saturated rather than overflowing.
std::int64_t textInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  constexpr std::uint64_t kLimit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    std::uint64_t digit = std::uint64_t(text[i] - '0');
    // Tests before multiplying, so magnitude never passes the limit, which is one higher for
    // negatives. After 922337203685477580, a digit 8 saturates a positive number but still fits a
    // negative one, giving exactly the minimum.
    if (magnitude > (kLimit + (negative ? 1 : 0) - digit) / 10)
      return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    magnitude = magnitude * 10 + digit;
  }
  // The most negative value has no positive counterpart, so negate in unsigned arithmetic.
  return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

}  // namespace

Ref<Object> copyPropertyList(const Object* value) { return copyWithin(value, kPropertyListMaxDepth); }

void defaultsRegisterDefaults(const Dictionary* defaults) {
  if (defaults && service()) service()->registerDefaults(*defaults);
}

Object* defaultsObjectForKey(const String* key) {
  // The enclosing release scope takes over the reference, so a caller that keeps the object longer
  // must retain it.
  return key && service() ? autorelease(service()->objectForKey(*key)) : nullptr;
}

bool defaultsBoolForKey(const String* key) {
  const Object* value = defaultsObjectForKey(key);
  if (const Number* number = asNumber(value)) return number->boolValue();
  if (const String* text = as<String>(value)) return textTruth(text->text());
  // A missing key ends here, as do arrays and dictionaries.
  return false;
}

std::int64_t defaultsIntegerForKey(const String* key) {
  const Object* value = defaultsObjectForKey(key);
  if (const Number* number = asNumber(value)) return number->longValue();
  if (const String* text = as<String>(value)) return textInteger(text->text());
  return 0;
}

String* defaultsStringForKey(const String* key) {
  Object* value = defaultsObjectForKey(key);
  if (String* text = as<String>(value)) return text;
  if (const Number* number = asNumber(value)) return autorelease(String::create(number->description()));
  return nullptr;
}

void defaultsSetObject_forKey(const Object* value, const String* key) {
  if (key && service()) service()->setObject_forKey(value, *key);
}

void defaultsSetBool_forKey(bool value, const String* key) { defaultsSetObject_forKey(Number::boolean(value), key); }

void defaultsSetInteger_forKey(std::int64_t value, const String* key) {
  // The temporary Ref holds the number only until this call returns.
  defaultsSetObject_forKey(Number::integer(value).get(), key);
}

}  // namespace platform
