/*
 * Turns values, counts and lineages into the texts that inspection shows. Structured values are
 * unpacked by kind and their numbers formatted, while other values give their own description.
 * Newly built strings go through one helper that leaves them to the release scope; fixed texts and
 * a text value's own string are returned as they are.
 */
#include "accessibility/ValueText.h"

#include "platform/base/Format.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

namespace {

String* made(std::string text) { return autorelease(String::create(std::move(text))); }

}  // namespace

String* structuredValueText(const Object* value, bool verbose) {
  switch (AXValueGetType(value)) {
    case kAXValueCGPointType: {
      CGPoint p;
      // A failed read leaves the switch for the fallback text at the end, whereas an unknown kind
      // returns null from the default case.
      if (!AXValueGetValue(value, &p)) break;
      // The point (10, 20.5) gives "x=10 y=20.5", or "<AXPointValue x=10 y=20.5>" when verbose.
      return made(format(verbose ? "<AXPointValue x=%g y=%g>" : "x=%g y=%g", {p.x, p.y}));
    }
    case kAXValueCGSizeType: {
      CGSize s;
      if (!AXValueGetValue(value, &s)) break;
      return made(format(verbose ? "<AXSizeValue w=%g h=%g>" : "w=%g h=%g", {s.width, s.height}));
    }
    case kAXValueCGRectType: {
      CGRect r;
      if (!AXValueGetValue(value, &r)) break;
      return made(format(verbose ? "<AXRectValue  x=%g y=%g w=%g h=%g>" : "x=%g y=%g w=%g h=%g",
                         {r.origin.x, r.origin.y, r.size.width, r.size.height}));
    }
    case kAXValueCFRangeType: {
      CFRange r;
      if (!AXValueGetValue(value, &r)) break;
      return made(format(verbose ? "<AXRangeValue pos=%ld len=%ld>" : "pos=%ld len=%ld", {r.location, r.length}));
    }
    default:
      return nullptr;
  }
  return str("AXValue???");
}

String* arrayText(const Array& array) { return arrayText(static_cast<std::int64_t>(array.count())); }

String* arrayText(std::int64_t count) { return made(format("<array of size %d>", {count})); }

String* ownDescription(const Object* value) {
  // The very same object is returned, with only its constness dropped, so it lives no longer than
  // `value` does and must not be altered.
  if (const String* text = as<String>(value)) return const_cast<String*>(text);
  return made(value->description());
}

String* lineageText(const Array& lineage) {
  std::string text, indentation;
  for (const Ref<Object>& entry : lineage.items()) {
    text += format("%@%@\n", {indentation, entry.get()});
    indentation += ' ';
  }
  return made(std::move(text));
}
