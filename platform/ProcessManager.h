#pragma once
// The process manager: serial numbers of processes, bringing a process to the front, and
// turning the current process into a foreground application. A backend implements
// `ProcessManagerService` in process identifiers only; serial numbers and the constant that
// names the current process are this layer's.

#include <cstdint>
#include <sys/types.h>

#include "platform/Service.h"

namespace platform {

using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus procNotFound = -600;

struct ProcessSerialNumber {
  std::uint32_t highLongOfPSN = 0;
  std::uint32_t lowLongOfPSN = 0;
};

inline constexpr std::uint32_t kCurrentProcess = 2;
inline constexpr std::uint32_t kSetFrontProcessFrontWindowOnly = 1;
inline constexpr std::uint32_t kProcessTransformToForegroundApplication = 1;

class ProcessManagerService {
 public:
  virtual ~ProcessManagerService() = default;
  // Whether `pid` runs. Never asked about the current process, which always does.
  virtual bool hasProcess(pid_t pid) = 0;
  // Brings `pid`, the current process or one that `hasProcess` knew, to the front: all its
  // windows, or only its front window.
  virtual OSStatus bringToFront(pid_t pid, bool frontWindowOnly) = 0;
  // Makes `pid`, always the current process, an ordinary foreground application.
  virtual OSStatus makeForeground(pid_t pid) = 0;
};

// The process this program runs as, the one kCurrentProcess names.
pid_t currentProcessIdentifier();

// Each gives paramErr for a null argument and procNotFound when no process manager is installed.
OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* psn);
OSStatus SetFrontProcess(const ProcessSerialNumber* psn);
OSStatus SetFrontProcessWithOptions(const ProcessSerialNumber* psn, std::uint32_t options);
OSStatus TransformProcessType(const ProcessSerialNumber* psn, std::uint32_t transformState);

}  // namespace platform
