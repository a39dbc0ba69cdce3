#pragma once
// Reading the short forms of structured values back: "x=%g y=%g" (point), "w=%g h=%g"
// (size), "x=%g y=%g w=%g h=%g" (rectangle), "pos=%ld len=%ld" (range), each used as a
// POSIX sscanf format. So each %g reads a single-precision number, widened afterwards; each
// %ld a signed 64-bit integer; a blank matches any run of white space, none included; text
// after the last number is ignored, and the text ends at its first NUL.

#include <string>

#include "platform/base/AXValue.h"

// The value of that kind that `text` names (owned), or null when the text does not give
// every number of the form, or for any other kind.
platform::Ref<platform::AXValue> parseShortForm(platform::AXValueType kind, const std::string& text);
