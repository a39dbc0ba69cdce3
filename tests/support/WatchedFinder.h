#pragma once
// The copy-window watcher started on a running simulated file manager, with only the
// services it reaches (lighter than the whole simulated system, for benchmarks); stopped
// again at the end.

#include <optional>

#include "platform/common/FileUserDefaults.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimFinder.h"
#include "platform/sim/SimLog.h"
#include "platform/sim/SimNotifications.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/support/RunningWatcher.h"
#include "tools/TempFolder.h"

struct WatchedFinder {
  WatchedFinder() {
    finder.launch();
    watcher.emplace();
    settle();
  }
  WatchedFinder(const WatchedFinder&) = delete;
  WatchedFinder& operator=(const WatchedFinder&) = delete;

  void settle() { desktop.runLoop().runUntilIdle(); }
  void setInterval(std::int64_t seconds) { watcher->setInterval(seconds); }

  TempFolder settings;
  platform::sim::Desktop desktop;
  platform::sim::SimProcessManager processes{desktop};
  platform::sim::SimWorkspace workspace{desktop, processes};
  platform::sim::SimNotifications notifications;
  platform::common::FileUserDefaults defaults{settings.path()};
  platform::sim::SimLog log;
  platform::sim::SimFinder finder{desktop};
  std::optional<RunningWatcher> watcher;
};
