#pragma once
// The simulated screens: a list of frames in bottom-left coordinates that tests set.
// Installed while it lives.

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/Screens.h"

namespace platform::sim {

class SimScreens final : public ScreenService {
 public:
  // Entry 0 is the first screen; an empty list is a desktop without screens.
  explicit SimScreens(std::vector<CGRect> frames = {}) : frames_(std::move(frames)), installation_(*this) {}

  void setFrames(std::vector<CGRect> frames) { frames_ = std::move(frames); }
  // How many times the list of screens was asked for.
  std::size_t requests() const { return requests_; }

  std::vector<CGRect> screenFrames() override {
    ++requests_;
    return frames_;
  }

 private:
  std::vector<CGRect> frames_;
  std::size_t requests_ = 0;
  Installed<ScreenService> installation_;
};

}  // namespace platform::sim
