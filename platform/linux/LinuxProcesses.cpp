#include "platform/linux/LinuxProcesses.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <sstream>

#include "platform/base/RegularFile.h"

namespace platform::lnx {

// Signal 0 is not delivered, only checked; EPERM means the process exists but may not be
// signalled. kill takes 0 and negative numbers as process groups, hence pid > 0.
bool processExists(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

bool processIsStopped(pid_t pid) {
  if (pid <= 0) return false;
  // "PID (NAME) STATE ...", where the name may hold blanks and parentheses.
  constexpr std::size_t kMostStatBytes = 4096;
  std::string stat, reason;
  if (readRegularFile("/proc/" + std::to_string(pid) + "/stat", kMostStatBytes, stat, reason) != FileRead::Read)
    return false;
  const std::size_t end = stat.rfind(") ");
  return end != std::string::npos && end + 2 < stat.size() && (stat[end + 2] == 'T' || stat[end + 2] == 't');
}

std::string executableName(pid_t pid) {
  if (pid <= 0) return {};
  std::string proc = "/proc/" + std::to_string(pid);
  char target[PATH_MAX];
  ssize_t length = readlink((proc + "/exe").c_str(), target, sizeof target - 1);
  if (length > 0) {
    std::string path(target, static_cast<std::size_t>(length));
    return path.substr(path.find_last_of('/') + 1);
  }
  // Another user's process hides its executable but not its name (at most 16 bytes and a
  // line break).
  constexpr std::size_t kMostNameBytes = 64;
  std::string name, reason;
  if (readRegularFile(proc + "/comm", kMostNameBytes, name, reason) != FileRead::Read) return {};
  return name.substr(0, name.find('\n'));
}

std::string identifierOfProcess(pid_t pid, const IdentifierMapping& mapping) {
  std::string name = executableName(pid);
  auto mapped = mapping.find(name);
  return mapped == mapping.end() ? name : mapped->second;
}

IdentifierMapping parseIdentifierMapping(const std::string& text) {
  IdentifierMapping mapping;
  std::stringstream entries(text);
  for (std::string entry; std::getline(entries, entry, ',');) {
    std::size_t equals = entry.find('=');
    // "=x", "x=" and "x" are skipped; "a=b=c" maps a to "b=c". A repeated name keeps its last
    // identifier.
    if (equals == std::string::npos || equals == 0 || equals + 1 == entry.size()) continue;
    mapping[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return mapping;
}

}  // namespace platform::lnx
