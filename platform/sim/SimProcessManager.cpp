/*
 * Takes running processes from the desktop but keeps the front process itself, and passes each
 * change of front on to the desktop's window order.
 */
#include "platform/sim/SimProcessManager.h"

namespace platform::sim {

SimProcessManager::SimProcessManager(Desktop& desktop) : desktop_(desktop), installation_(*this) {}

bool SimProcessManager::hasProcess(pid_t pid) {
  const Application* application = desktop_.application(pid);
  return application && application->running;
}

OSStatus SimProcessManager::bringToFront(pid_t pid, bool frontWindowOnly) {
  // A scripted failure returns before anything changes, so the front process, window order and
  // request list stay as they were.
  if (frontStatus_ != noErr) return frontStatus_;
  front_ = pid;
  desktop_.raiseApplication(pid);  // its windows now come first in hit tests
  frontWindowOnly_ = frontWindowOnly;
  requests_.push_back({pid, frontWindowOnly ? kSetFrontProcessFrontWindowOnly : 0});
  return noErr;
}

OSStatus SimProcessManager::makeForeground(pid_t) {
  foreground_ = true;
  ++transforms_;
  return noErr;
}

}  // namespace platform::sim
