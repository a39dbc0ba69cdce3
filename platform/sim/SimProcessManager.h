#pragma once
// The simulated process manager: the desktop's running applications as processes, which of
// them is in front, and whether the current process has become a foreground application.
// Installed while it lives.

#include <cstdint>
#include <sys/types.h>
#include <vector>

#include "platform/ProcessManager.h"
#include "platform/sim/Desktop.h"

namespace platform::sim {

// One SetFrontProcess or SetFrontProcessWithOptions that succeeded.
struct FrontProcessRequest {
  pid_t pid;
  std::uint32_t options;  // kSetFrontProcessFrontWindowOnly or 0
};

class SimProcessManager final : public ProcessManagerService {
 public:
  explicit SimProcessManager(Desktop& desktop);

  // The current process: not one of the desktop's applications.
  pid_t currentProcessIdentifier() const { return platform::currentProcessIdentifier(); }
  // The process in front (-1 before any is brought there); the active application is its app.
  pid_t frontProcess() const { return front_; }
  // Whether the last process brought to the front was asked to bring its front window only.
  bool frontWindowOnly() const { return frontWindowOnly_; }
  // Every successful request to bring a process to the front, in order.
  const std::vector<FrontProcessRequest>& frontProcessRequests() const { return requests_; }
  // Test setup: the user switched to `pid`. Not counted as a request.
  void setActiveApplication(pid_t pid) { front_ = pid; }
  // From now on bringing a process to the front fails with `status` (noErr: works again).
  void failSetFrontProcess(OSStatus status) { frontStatus_ = status; }

  // Whether the current process has been turned into a foreground application with a Dock icon.
  bool isForegroundApplication() const { return foreground_; }
  std::size_t transformRequests() const { return transforms_; }

  // --- ProcessManagerService ---
  // Its processes are the desktop's running applications.
  bool hasProcess(pid_t pid) override;
  OSStatus bringToFront(pid_t pid, bool frontWindowOnly) override;
  OSStatus makeForeground(pid_t pid) override;

 private:
  Desktop& desktop_;
  pid_t front_ = -1;
  bool frontWindowOnly_ = false;
  OSStatus frontStatus_ = noErr;
  std::vector<FrontProcessRequest> requests_;
  bool foreground_ = false;
  std::size_t transforms_ = 0;
  Installed<ProcessManagerService> installation_;
};

}  // namespace platform::sim
