#pragma once
// Which programs the installed desktop entries call file managers: those whose Categories
// hold "FileManager", in $XDG_DATA_HOME and $XDG_DATA_DIRS.

#include <set>
#include <string>

namespace platform::lnx {

// The executables' file names ("pcmanfm") the entries start (their TryExec, else Exec's program).
std::set<std::string> fileManagerExecutables();

}  // namespace platform::lnx
