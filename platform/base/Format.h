#pragma once
// printf-style formatting with "%@" for objects, as the platform's text formatting does it.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/base/Object.h"

namespace platform {

// One argument of `format`: an object (printed with its description, "(null)" when
// missing), an integer, a floating-point number or a C text.
class FormatArg {
 public:
  FormatArg(const Object* object) : kind_(Kind::Object), object_(object) {}
  template <class T>
  FormatArg(const Ref<T>& object) : FormatArg(static_cast<const Object*>(object.get())) {}
  FormatArg(int value) : kind_(Kind::Integer), integer_(value) {}
  FormatArg(long value) : kind_(Kind::Integer), integer_(value) {}
  FormatArg(long long value) : kind_(Kind::Integer), integer_(value) {}
  FormatArg(unsigned value) : kind_(Kind::Integer), integer_(value) {}
  FormatArg(unsigned long value) : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(value)) {}
  FormatArg(double value) : kind_(Kind::Floating), floating_(value) {}
  FormatArg(const char* text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const std::string& text) : kind_(Kind::Text), text_(text.c_str()) {}

 private:
  friend std::string format(const char*, std::initializer_list<FormatArg>);
  enum class Kind { Object, Integer, Floating, Text } kind_;
  union {
    const Object* object_;
    std::int64_t integer_;
    double floating_;
    const char* text_;
  };
};

// Formats POSIX printf conversions (d i u x X c s f F e E g G a A %, with flags, width,
// precision and the length modifiers h hh l ll z j t L) exactly as printf prints them,
// and "%@" as an object's description. A missing argument prints nothing.
std::string format(const char* pattern, std::initializer_list<FormatArg> args = {});

}  // namespace platform
