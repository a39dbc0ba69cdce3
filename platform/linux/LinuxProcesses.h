#pragma once
// What /proc tells of a process: whether it runs, and the identifier that stands for its
// bundle identifier (its executable's name, unless a mapping names it otherwise).

#include <sys/types.h>

#include <map>
#include <string>

namespace platform::lnx {

bool processExists(pid_t pid);
// Whether the process is stopped (by a signal, or by a tracer): it runs none of its threads.
bool processIsStopped(pid_t pid);
// The executable's file name ("thunar"); empty when the process cannot be read.
std::string executableName(pid_t pid);

// Executable names mapped to the identifiers the application asks for.
using IdentifierMapping = std::map<std::string, std::string>;
// The process's identifier under `mapping`; empty when the process cannot be read.
std::string identifierOfProcess(pid_t pid, const IdentifierMapping& mapping);
// "exe=identifier,exe=identifier" (as in TARNWICK_APPLICATION_IDENTIFIERS), bad entries skipped.
IdentifierMapping parseIdentifierMapping(const std::string& text);

}  // namespace platform::lnx
