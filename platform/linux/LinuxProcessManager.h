#pragma once
// Processes by their identifiers. Bringing a process to the front needs a window manager
// that honours activation and is not available yet.

#include "platform/ProcessManager.h"

namespace platform::lnx {

class LinuxProcessManager final : public ProcessManagerService {
 public:
  OSStatus getProcessForPID(pid_t pid, ProcessSerialNumber* psn) override;
  OSStatus setFrontProcessWithOptions(const ProcessSerialNumber* psn, std::uint32_t options) override;
  OSStatus transformProcessType(const ProcessSerialNumber* psn, std::uint32_t transformState) override;
};

}  // namespace platform::lnx
