/*
 * Forwards timers, queued work and run control to the installed run loop service; with none
 * installed, calls do nothing and a new timer's token is 0. Adding or removing a source only sets
 * a flag on the source itself, so that works without a service.
 */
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

// Has no main-thread check, because other threads queue their work through here.
void performOnMainThread(std::function<void()> work) {
  if (work && service()) service()->perform(std::move(work));
}

std::uint64_t CFRunLoopAddTimer(double seconds, std::function<void()> work) {
  checkMainThread();
  return work && service() ? service()->addTimer(seconds, std::move(work)) : 0;
}

void CFRunLoopCancelTimer(std::uint64_t token) {
  checkMainThread();
  if (token && service()) service()->cancelTimer(token);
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
