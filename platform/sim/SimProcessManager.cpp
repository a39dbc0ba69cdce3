#include "platform/sim/SimProcessManager.h"

#include <unistd.h>

namespace platform::sim {

namespace {
// Serial numbers of this simulation: the process identifier in the low word, 1 in the high
// word, so that none collides with the constant that names the current process.
constexpr std::uint32_t kSimulatedHighWord = 1;
}  // namespace

SimProcessManager::SimProcessManager(Desktop& desktop)
    : desktop_(desktop), currentPid_(getpid()), installation_(*this) {}

bool SimProcessManager::runs(pid_t pid) const {
  const Application* application = desktop_.application(pid);
  return application && application->running;
}

bool SimProcessManager::isCurrent(const ProcessSerialNumber& psn) const {
  return (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess) ||
         (psn.highLongOfPSN == kSimulatedHighWord && psn.lowLongOfPSN == static_cast<std::uint32_t>(currentPid_));
}

pid_t SimProcessManager::processOf(const ProcessSerialNumber& psn) const {
  if (isCurrent(psn)) return currentPid_;
  pid_t pid = static_cast<pid_t>(psn.lowLongOfPSN);
  return psn.highLongOfPSN == kSimulatedHighWord && runs(pid) ? pid : -1;
}

OSStatus SimProcessManager::getProcessForPID(pid_t pid, ProcessSerialNumber* psn) {
  if (pid != currentPid_ && !runs(pid)) return procNotFound;
  *psn = {kSimulatedHighWord, static_cast<std::uint32_t>(pid)};
  return noErr;
}

OSStatus SimProcessManager::setFrontProcessWithOptions(const ProcessSerialNumber* psn, std::uint32_t options) {
  pid_t pid = processOf(*psn);
  if (pid < 0) return procNotFound;
  if (frontStatus_ != noErr) return frontStatus_;
  front_ = pid;
  desktop_.raiseApplication(pid);  // its windows now come first in hit tests
  frontWindowOnly_ = (options & kSetFrontProcessFrontWindowOnly) != 0;
  requests_.push_back({pid, options});
  return noErr;
}

OSStatus SimProcessManager::transformProcessType(const ProcessSerialNumber* psn, std::uint32_t transformState) {
  // Only the current process can change its own type.
  if (!isCurrent(*psn) || transformState != kProcessTransformToForegroundApplication) return paramErr;
  foreground_ = true;
  ++transforms_;
  return noErr;
}

}  // namespace platform::sim
