/*
 * Translates between settings and what the controls display. The kind of value a key holds now
 * decides how typed text is stored, so a numeric setting stays numeric.
 */
#include "platform/common/SettingsControlValues.h"

#include <charconv>
#include <cmath>

#include "platform/UserDefaults.h"

namespace platform::common {

namespace {

std::string_view trimmed(std::string_view text) {
  const std::string_view blanks = " \t\n";
  std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Tries an integer first, so "5" stays one, then a double for "5.5" or an integer too large for 64
// bits. Either must use up the whole text: "5 km" gives null.
Ref<Object> numberIn(std::string_view text) {
  text = trimmed(text);
  const char* end = text.data() + text.size();
  std::int64_t integer = 0;
  if (auto [at, error] = std::from_chars(text.data(), end, integer);
      error == std::errc() && at == end && at != text.data())
    return Number::integer(integer);
  double floating = 0;
  if (auto [at, error] = std::from_chars(text.data(), end, floating);
      error == std::errc() && at == end && at != text.data() && std::isfinite(floating))
    return Number::floating(floating);
  return nullptr;
}

}  // namespace

bool checkboxShows(const UserInterfaceObject& control) { return defaultsBoolForKey(str(control.key)); }

std::string fieldShows(const UserInterfaceObject& control) {
  const String* text = defaultsStringForKey(str(control.key));
  return text ? text->text() : std::string();
}

Ref<Object> fieldValue(const UserInterfaceObject& control, std::string_view text) {
  const Object* current = defaultsObjectForKey(str(control.key));
  // Booleans report another type id, so a field over one, or over an unset key, writes text.
  if (current && current->typeID() == TypeID::Number) return numberIn(text);
  return String::create(std::string(text));
}

}  // namespace platform::common
