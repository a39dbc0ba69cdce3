#include "platform/sim/Desktop.h"
#include "platform/sim/Node.h"

namespace platform::sim {

AXError Desktop::observerCreate(pid_t pid, AXObserverCallback callback, Observer** out) {
  (void)pid;
  (void)callback;
  (void)out;
  Node* unused = nullptr;
  if (AXError error = begin(Request::ObserverCreate, nullptr, {}, &unused)) return error;
  return kAXErrorNotImplemented;
}

AXError Desktop::observerAddNotification(Observer*, Element* element, const String* notification, void*) {
  Node* node = nullptr;
  if (AXError error = begin(Request::ObserverAddNotification, element, notification->text(), &node)) return error;
  return kAXErrorNotImplemented;
}

AXError Desktop::observerRemoveNotification(Observer*, Element* element, const String* notification) {
  Node* node = nullptr;
  if (AXError error = begin(Request::ObserverRemoveNotification, element, notification->text(), &node)) return error;
  return kAXErrorNotImplemented;
}

RunLoopSource* Desktop::observerGetRunLoopSource(Observer*) { return nullptr; }

}  // namespace platform::sim
