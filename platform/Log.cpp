/*
 * Formats the line once and hands it to the installed sink unchanged; only standard error gets a
 * newline added.
 */
#include "platform/Log.h"

#include <cstdio>

namespace platform {

void NSLog(const char* pattern, std::initializer_list<FormatArg> args) {
  std::string line = format(pattern, args);
  if (auto* sink = installed<LogService>())
    sink->write(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace platform
