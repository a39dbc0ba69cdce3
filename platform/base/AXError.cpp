/*
 * Turns an error code into the name of its constant by searching a fixed table from the top:
 * -25204 matches the sixth row and gives "kAXErrorCannotComplete", while -1 matches none and gives
 * null.
 */
#include "platform/base/AXError.h"

namespace platform {

const char* nameOfAXError(AXError code) {
  struct Entry {
    AXError code;
    const char* name;
  };
  // Each constant of AXError.h needs its row here, or its code is reported as unknown. The names
  // are string literals, so the returned pointer stays valid for the whole run and is not the
  // caller's to free.
  static constexpr Entry kNames[] = {
      {kAXErrorSuccess, "kAXErrorSuccess"},
      {kAXErrorFailure, "kAXErrorFailure"},
      {kAXErrorIllegalArgument, "kAXErrorIllegalArgument"},
      {kAXErrorInvalidUIElement, "kAXErrorInvalidUIElement"},
      {kAXErrorInvalidUIElementObserver, "kAXErrorInvalidUIElementObserver"},
      {kAXErrorCannotComplete, "kAXErrorCannotComplete"},
      {kAXErrorAttributeUnsupported, "kAXErrorAttributeUnsupported"},
      {kAXErrorActionUnsupported, "kAXErrorActionUnsupported"},
      {kAXErrorNotificationUnsupported, "kAXErrorNotificationUnsupported"},
      {kAXErrorNotImplemented, "kAXErrorNotImplemented"},
      {kAXErrorNotificationAlreadyRegistered, "kAXErrorNotificationAlreadyRegistered"},
      {kAXErrorNotificationNotRegistered, "kAXErrorNotificationNotRegistered"},
      {kAXErrorAPIDisabled, "kAXErrorAPIDisabled"},
      {kAXErrorNoValue, "kAXErrorNoValue"},
      {kAXErrorParameterizedAttributeUnsupported, "kAXErrorParameterizedAttributeUnsupported"},
      {kAXErrorNotEnoughPrecision, "kAXErrorNotEnoughPrecision"},
  };
  for (const Entry& entry : kNames)
    if (entry.code == code) return entry.name;
  return nullptr;
}

}  // namespace platform
