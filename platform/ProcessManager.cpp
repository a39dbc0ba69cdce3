#include "platform/ProcessManager.h"

namespace platform {

namespace {
ProcessManagerService* service() { return installed<ProcessManagerService>(); }
}  // namespace

OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  return service() ? service()->getProcessForPID(pid, psn) : procNotFound;
}

OSStatus SetFrontProcess(const ProcessSerialNumber* psn) { return SetFrontProcessWithOptions(psn, 0); }

OSStatus SetFrontProcessWithOptions(const ProcessSerialNumber* psn, std::uint32_t options) {
  if (!psn) return paramErr;
  return service() ? service()->setFrontProcessWithOptions(psn, options) : procNotFound;
}

OSStatus TransformProcessType(const ProcessSerialNumber* psn, std::uint32_t transformState) {
  if (!psn) return paramErr;
  return service() ? service()->transformProcessType(psn, transformState) : procNotFound;
}

}  // namespace platform
