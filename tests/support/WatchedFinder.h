#pragma once
// The copy-window watcher started on a running simulated file manager, with the services it
// reaches and the progress interval registered at 30 seconds; stopped again at the end.

#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/UserDefaults.h"
#include "platform/common/FileUserDefaults.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimFinder.h"
#include "platform/sim/SimLog.h"
#include "platform/sim/SimNotifications.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimWorkspace.h"
#include "tools/TempFolder.h"

struct WatchedFinder {
  WatchedFinder() {
    platform::Ref<platform::Dictionary> registered = platform::Dictionary::create();
    registered->set(kShowProgressMessageIntervalKey, platform::Number::integer(30));
    platform::defaultsRegisterDefaults(registered.get());
    gTarnwickAppDelegate = &delegate;
    showMessageDateDic = platform::Dictionary::create(32);
    copyWindowTitle = platform::Ref<platform::String>::retain(platform::str("Copy"));
    finder.launch();
    delegate.setup_axObserverCallback();
    settle();
  }
  ~WatchedFinder() {
    delegate.removeAXObserverCallback();
    gTarnwickAppDelegate = nullptr;
    showMessageDateDic.reset();
  }
  WatchedFinder(const WatchedFinder&) = delete;
  WatchedFinder& operator=(const WatchedFinder&) = delete;

  void settle() { desktop.runLoop().runUntilIdle(); }
  void setInterval(std::int64_t seconds) {
    platform::defaultsSetInteger_forKey(seconds, platform::str(kShowProgressMessageIntervalKey));
  }

  TempFolder settings;
  platform::sim::Desktop desktop;
  platform::sim::SimProcessManager processes{desktop};
  platform::sim::SimWorkspace workspace{desktop, processes};
  platform::sim::SimNotifications notifications;
  platform::common::FileUserDefaults defaults{settings.path()};
  platform::sim::SimLog log;
  platform::sim::SimFinder finder{desktop};
  TarnwickAppDelegate delegate;
};
