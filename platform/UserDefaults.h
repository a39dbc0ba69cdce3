#pragma once
// The user-defaults store: persisted settings over registered defaults. A backend keeps the
// objects; the typed reads below apply the platform's conversions, so a value of the wrong
// kind reads as the conversion gives and never crashes. With no store installed, or a null
// key, reads give NO, 0 or null and writes do nothing.

#include <cstdint>

#include "platform/base/Object.h"
#include "platform/Service.h"
#include "platform/base/Values.h"

namespace platform {

class UserDefaultsService {
 public:
  virtual ~UserDefaultsService() = default;
  // Adds `defaults` to the registered ones (a key registered again takes the new value).
  // Registered defaults are never persisted and answer only where no value is set.
  virtual void registerDefaults(const Dictionary& defaults) = 0;
  // The set value, else the registered one, else null.
  virtual Ref<Object> objectForKey(const String& key) = 0;
  // Null removes the set value, so the registered default answers again. A value the store
  // cannot hold (not a property list) is refused and the previous value stays.
  virtual void setObject_forKey(const Object* value, const String& key) = 0;
};

// What a settings store holds, a property list: texts (UTF-8), finite numbers, booleans, and
// arrays and dictionaries of those (named by texts) nested at most kPropertyListMaxDepth deep
// (a cycle never is one).
inline constexpr int kPropertyListMaxDepth = 32;
// A deep copy of a property list, so later changes to the caller's collections do not
// reach the store; null when `value` is not one.
Ref<Object> copyPropertyList(const Object* value);

void defaultsRegisterDefaults(const Dictionary* defaults);
// Borrowed.
Object* defaultsObjectForKey(const String* key);
// A number's or boolean's truth; a text is YES when, after white space, a sign and leading
// zeros, it starts with Y, y, T, t or a digit 1 to 9; every other value is NO.
bool defaultsBoolForKey(const String* key);
// A number truncated toward zero; a text's leading decimal integer (saturated at the 64-bit
// limits); every other value is 0.
std::int64_t defaultsIntegerForKey(const String* key);
// A text itself, a number's text form; every other value is null. Borrowed.
String* defaultsStringForKey(const String* key);
void defaultsSetObject_forKey(const Object* value, const String* key);
void defaultsSetBool_forKey(bool value, const String* key);
void defaultsSetInteger_forKey(std::int64_t value, const String* key);

}  // namespace platform
