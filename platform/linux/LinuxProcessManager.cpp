#include "platform/linux/LinuxProcessManager.h"

#include "platform/linux/LinuxProcesses.h"

namespace platform::lnx {

namespace {
// A serial number's high word marks a process identifier, so none collides with kCurrentProcess.
constexpr std::uint32_t kProcessIdentifierMark = 1;
constexpr OSStatus kUnimplemented = -4;

bool isCurrent(const ProcessSerialNumber& psn) { return psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess; }
}  // namespace

OSStatus LinuxProcessManager::getProcessForPID(pid_t pid, ProcessSerialNumber* psn) {
  if (!processExists(pid)) return procNotFound;
  *psn = ProcessSerialNumber{kProcessIdentifierMark, static_cast<std::uint32_t>(pid)};
  return noErr;
}

OSStatus LinuxProcessManager::setFrontProcessWithOptions(const ProcessSerialNumber* psn, std::uint32_t) {
  bool known = psn->highLongOfPSN == kProcessIdentifierMark && processExists(static_cast<pid_t>(psn->lowLongOfPSN));
  return known || isCurrent(*psn) ? kUnimplemented : procNotFound;
}

// A Linux desktop shows every application that has windows: there is nothing to turn into.
OSStatus LinuxProcessManager::transformProcessType(const ProcessSerialNumber* psn, std::uint32_t) {
  return isCurrent(*psn) ? noErr : procNotFound;
}

}  // namespace platform::lnx
