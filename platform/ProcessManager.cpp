#include "platform/ProcessManager.h"

#include <unistd.h>

namespace platform {

namespace {

// Serial numbers hold the process identifier in the low word and 1 in the high word, so
// that none collides with the constant that names the current process.
constexpr std::uint32_t kProcessHighWord = 1;

ProcessManagerService* service() { return installed<ProcessManagerService>(); }

bool namesCurrentProcess(const ProcessSerialNumber& psn) {
  return (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess) ||
         (psn.highLongOfPSN == kProcessHighWord &&
          psn.lowLongOfPSN == static_cast<std::uint32_t>(currentProcessIdentifier()));
}

// The process `psn` names, or -1 when it names none that runs.
pid_t processOf(ProcessManagerService& processes, const ProcessSerialNumber& psn) {
  if (namesCurrentProcess(psn)) return currentProcessIdentifier();
  pid_t pid = static_cast<pid_t>(psn.lowLongOfPSN);
  return psn.highLongOfPSN == kProcessHighWord && processes.hasProcess(pid) ? pid : -1;
}

}  // namespace

pid_t currentProcessIdentifier() { return getpid(); }

OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  if (!service()) return procNotFound;
  if (pid != currentProcessIdentifier() && !service()->hasProcess(pid)) return procNotFound;
  *psn = {kProcessHighWord, static_cast<std::uint32_t>(pid)};
  return noErr;
}

OSStatus SetFrontProcess(const ProcessSerialNumber* psn) { return SetFrontProcessWithOptions(psn, 0); }

OSStatus SetFrontProcessWithOptions(const ProcessSerialNumber* psn, std::uint32_t options) {
  if (!psn) return paramErr;
  if (!service()) return procNotFound;
  pid_t pid = processOf(*service(), *psn);
  if (pid < 0) return procNotFound;
  return service()->bringToFront(pid, (options & kSetFrontProcessFrontWindowOnly) != 0);
}

OSStatus TransformProcessType(const ProcessSerialNumber* psn, std::uint32_t transformState) {
  if (!psn) return paramErr;
  if (!service()) return procNotFound;
  // Only the current process can change its own type.
  if (!namesCurrentProcess(*psn) || transformState != kProcessTransformToForegroundApplication) return paramErr;
  return service()->makeForeground(currentProcessIdentifier());
}

}  // namespace platform
