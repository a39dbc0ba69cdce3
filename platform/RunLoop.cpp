#include "platform/RunLoop.h"

#include "platform/base/ReleaseScope.h"

namespace platform {

namespace {
RunLoopService* service() { return installed<RunLoopService>(); }
}  // namespace

void dispatch(const std::function<void()>& work) {
  checkMainThread();
  ReleaseScope scope;  // borrowed results live until the end of this item's handling
  work();
}

void CFRunLoopAddSource(RunLoopSource* source, const String* mode) {
  checkMainThread();
  if (source && mode) source->inRunLoop_ = true;
}

void CFRunLoopRemoveSource(RunLoopSource* source, const String* mode) {
  checkMainThread();
  if (source && mode) source->inRunLoop_ = false;
}

void performOnMainThread(std::function<void()> work) {
  if (work && service()) service()->perform(std::move(work));
}

void CFRunLoopRun() {
  checkMainThread();
  if (service()) service()->run();
}

void CFRunLoopStop() {
  checkMainThread();
  if (service()) service()->stop();
}

}  // namespace platform
