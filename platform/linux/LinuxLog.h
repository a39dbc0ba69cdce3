#pragma once
// The application's log on Linux: each line on standard error, prefixed "tarnwick: ", as one
// write so that lines from several threads never mix.

#include "platform/Log.h"

namespace platform::lnx {

class LinuxLog final : public LogService {
 public:
  void write(const std::string& line) override;
};

}  // namespace platform::lnx
