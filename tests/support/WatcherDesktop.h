#pragma once
// A simulated desktop with only the services the copy-window watcher reaches (lighter than
// the whole simulated system, for benchmarks), and the slot for a watcher started on it.

#include <optional>

#include "platform/common/FileUserDefaults.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimLog.h"
#include "platform/sim/SimNotifications.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/support/RunningWatcher.h"
#include "tools/TempFolder.h"

struct WatcherDesktop {
  WatcherDesktop() = default;
  WatcherDesktop(const WatcherDesktop&) = delete;
  WatcherDesktop& operator=(const WatcherDesktop&) = delete;

  void settle() { desktop.runLoop().runUntilIdle(); }

  TempFolder settings;
  platform::sim::Desktop desktop;
  platform::sim::SimProcessManager processes{desktop};
  platform::sim::SimWorkspace workspace{desktop, processes};
  platform::sim::SimNotifications notifications;
  platform::common::FileUserDefaults defaults{settings.path()};
  platform::sim::SimLog log;
};
