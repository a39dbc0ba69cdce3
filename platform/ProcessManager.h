#pragma once
// The process manager: serial numbers of processes, bringing a process to the front, and
// turning the current process into a foreground application.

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
  virtual OSStatus getProcessForPID(pid_t pid, ProcessSerialNumber* psn) = 0;
  virtual OSStatus setFrontProcessWithOptions(const ProcessSerialNumber* psn, std::uint32_t options) = 0;
  virtual OSStatus transformProcessType(const ProcessSerialNumber* psn, std::uint32_t transformState) = 0;
};

// Each gives paramErr for a null argument and procNotFound when no process manager is installed.
OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* psn);
OSStatus SetFrontProcess(const ProcessSerialNumber* psn);
OSStatus SetFrontProcessWithOptions(const ProcessSerialNumber* psn, std::uint32_t options);
OSStatus TransformProcessType(const ProcessSerialNumber* psn, std::uint32_t transformState);

}  // namespace platform
