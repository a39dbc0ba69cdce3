/*
 * Ties a control to the setting named by its key. checkboxShows and fieldShows read that setting,
 * while fieldTakes and fieldValue deal with entered text. For those two, the type the setting
 * holds now decides whether text is a number. fieldTakes is the stricter: it refuses "1.5", which
 * fieldValue would convert.
 */
#include "platform/common/SettingsControlValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/UserDefaults.h"

namespace platform::common {

namespace {

std::string_view trimmed(std::string_view text) {
  const std::string_view blanks = " \t\n";
  std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

constexpr std::int64_t kMostSeconds = std::numeric_limits<std::int32_t>::max();

// A boolean has its own type ID, so it does not count as a number here, nor does a missing
// setting.
bool holdsNumber(const UserInterfaceObject& control) {
  const Object* current = defaultsObjectForKey(str(control.key));
  return current && current->typeID() == TypeID::Number;
}

Ref<Object> numberIn(std::string_view text) {
  text = trimmed(text);
  const char* end = text.data() + text.size();
  std::int64_t integer = 0;
  // The whole text must be used up: "12" is an integer, "1.5" stops at the point and is read again
  // as floating, and "12 s" fails both.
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
  if (holdsNumber(control)) return numberIn(text);
  return String::create(std::string(text));
}

bool fieldTakes(const UserInterfaceObject& control, std::string_view text) {
  if (!holdsNumber(control)) return true;
  text = trimmed(text);
  std::int64_t seconds = -1;
  // Parsed in 64 bits, so 2147483648 is read and then refused by the range check.
  auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  return error == std::errc() && at == text.data() + text.size() && !text.empty() && seconds >= 0 &&
         seconds <= kMostSeconds;
}

}  // namespace platform::common
