#pragma once
// A log sink that keeps the lines for tests and tools; installed while it lives.

#include <string>
#include <vector>

#include "platform/Log.h"

namespace platform::sim {

class SimLog final : public LogService {
 public:
  SimLog() : installation_(*this) {}
  void write(const std::string& line) override { lines_.push_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  Installed<LogService> installation_;
};

}  // namespace platform::sim
