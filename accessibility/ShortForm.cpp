/*
 * Turns a text back into a structured value: the kind picks one sscanf form, and a value is built
 * only when every number of that form was converted.
 */
#include "accessibility/ShortForm.h"

#include <cinttypes>
#include <cstdio>

using namespace platform;

Ref<AXValue> parseShortForm(AXValueType kind, const std::string& text) {
  const char* s = text.c_str();
  // A text that matches only part of its form sets nothing: a number left unread has no value.
  float x = 0, y = 0, width = 0, height = 0;
  std::int64_t location = 0, length = 0;
  switch (kind) {
    case kAXValueCGPointType:
      // sscanf returns how many numbers it converted, so "x=3 y=" yields 1 and gives null, while
      // "x=3 y=4" yields 2 and gives the point (3, 4).
      if (std::sscanf(s, "x=%g y=%g", &x, &y) != 2) return nullptr;
      return AXValueCreate(CGPoint{x, y});
    case kAXValueCGSizeType:
      if (std::sscanf(s, "w=%g h=%g", &width, &height) != 2) return nullptr;
      return AXValueCreate(CGSize{width, height});
    case kAXValueCGRectType:
      if (std::sscanf(s, "x=%g y=%g w=%g h=%g", &x, &y, &width, &height) != 4) return nullptr;
      return AXValueCreate(CGRect{{x, y}, {width, height}});
    case kAXValueCFRangeType:
      if (std::sscanf(s, "pos=%" SCNd64 " len=%" SCNd64, &location, &length) != 2) return nullptr;
      return AXValueCreate(CFRange{location, length});
    default:
      return nullptr;
  }
}
