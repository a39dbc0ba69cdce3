// Arbitrary text for the short-form parser of every kind. Whatever it reads must print as a
// short form that reads back to the very same text: one round through single precision
// settles every number.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "accessibility/ShortForm.h"
#include "accessibility/ValueText.h"
#include "platform/base/ReleaseScope.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReleaseScope scope;
  for (AXValueType kind : {kAXValueIllegalType, kAXValueCGPointType, kAXValueCGSizeType, kAXValueCGRectType,
                           kAXValueCFRangeType, kAXValueAXErrorType}) {
    Ref<AXValue> value = parseShortForm(kind, text);
    if (!value) continue;
    if (AXValueGetType(value.get()) != kind) std::abort();
    const std::string printed = structuredValueText(value.get(), false)->text();
    Ref<AXValue> again = parseShortForm(kind, printed);
    if (!again || structuredValueText(again.get(), false)->text() != printed) std::abort();
  }
  return 0;
}
