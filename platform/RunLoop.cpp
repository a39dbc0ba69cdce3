#include "platform/RunLoop.h"

namespace platform {

namespace {
RunLoopService* service() { return installed<RunLoopService>(); }
}  // namespace

void CFRunLoopAddSource(RunLoopSource* source, const String* mode) {
  if (source && mode && service()) service()->addSource(source, mode);
}

void CFRunLoopRemoveSource(RunLoopSource* source, const String* mode) {
  if (source && mode && service()) service()->removeSource(source, mode);
}

void performOnMainThread(std::function<void()> work) {
  if (work && service()) service()->perform(std::move(work));
}

void CFRunLoopRun() {
  if (service()) service()->run();
}

void CFRunLoopStop() {
  if (service()) service()->stop();
}

}  // namespace platform
