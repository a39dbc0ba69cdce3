#pragma once
// The system's log. Without an installed sink, lines go to standard error.

#include <initializer_list>
#include <string>

#include "platform/base/Format.h"
#include "platform/Service.h"

namespace platform {

class LogService {
 public:
  virtual ~LogService() = default;
  virtual void write(const std::string& line) = 0;
};

// Formats like `format` and writes one line.
void NSLog(const char* pattern, std::initializer_list<FormatArg> args = {});

}  // namespace platform
