#include "platform/sim/Desktop.h"
#include "platform/sim/Node.h"

namespace platform::sim {

AXError Desktop::copyElementAtPosition(Element* element, float x, float y, Element** out) {
  (void)x;
  (void)y;
  (void)out;
  Node* node = nullptr;
  if (AXError error = begin(Request::CopyElementAtPosition, element, {}, &node)) return error;
  return kAXErrorNotImplemented;
}

}  // namespace platform::sim
