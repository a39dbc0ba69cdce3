#include "platform/linux/LinuxProcessManager.h"

#include "platform/linux/LinuxProcesses.h"

namespace platform::lnx {

namespace {
constexpr OSStatus kUnimplemented = -4;
}  // namespace

bool LinuxProcessManager::hasProcess(pid_t pid) { return processExists(pid); }

OSStatus LinuxProcessManager::bringToFront(pid_t pid, bool) {
  return processExists(pid) ? kUnimplemented : procNotFound;
}

// A Linux desktop shows every application that has windows: there is nothing to turn into.
OSStatus LinuxProcessManager::makeForeground(pid_t) { return noErr; }

}  // namespace platform::lnx
