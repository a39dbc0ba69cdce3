#pragma once
// Processes by their identifiers. Bringing a process to the front needs a window manager
// that honours activation and is not available yet.

#include "platform/ProcessManager.h"

namespace platform::lnx {

class LinuxProcessManager final : public ProcessManagerService {
 public:
  bool hasProcess(pid_t pid) override;
  OSStatus bringToFront(pid_t pid, bool frontWindowOnly) override;
  OSStatus makeForeground(pid_t pid) override;
};

}  // namespace platform::lnx
