#pragma once
// The copy-window watcher started on a running simulated file manager, with only the
// services it reaches (lighter than the whole simulated system, for benchmarks); stopped
// again at the end.

#include <optional>

#include "platform/sim/SimFinder.h"
#include "tests/support/WatcherDesktop.h"

struct WatchedFinder : WatcherDesktop {
  WatchedFinder() {
    finder.launch();
    watcher.emplace();
    settle();
  }
  void setInterval(std::int64_t seconds) { watcher->setInterval(seconds); }

  platform::sim::SimFinder finder{desktop};
  std::optional<RunningWatcher> watcher;
};
