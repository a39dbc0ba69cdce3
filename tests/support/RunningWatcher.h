#pragma once
// The copy-window watcher started on whatever desktop is installed, with the globals the
// launch sequence would leave, its subscription to applications' ends, and the progress
// interval registered at 30 seconds; stopped again at the end. The file manager runs
// before it is made.

#include <cstdint>

#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/UserDefaults.h"
#include "platform/WorkspaceNotifications.h"

struct RunningWatcher {
  RunningWatcher() {
    platform::Ref<platform::Dictionary> registered = platform::Dictionary::create();
    registered->set(kShowProgressMessageIntervalKey, platform::Number::integer(30));
    platform::defaultsRegisterDefaults(registered.get());
    gTarnwickAppDelegate = &delegate;
    showMessageDateDic = platform::Dictionary::create(32);
    copyWindowTitle = platform::Ref<platform::String>::retain(platform::str("Copy"));
    terminations = platform::workspaceAddObserver(
        platform::str(platform::NSWorkspaceDidTerminateApplicationNotification),
        [this](const platform::Dictionary* userInfo) { delegate.didTerminateApplication(userInfo); });
    delegate.setup_axObserverCallback();
  }
  ~RunningWatcher() {
    platform::workspaceRemoveObserver(terminations);
    delegate.removeAXObserverCallback();
  }
  RunningWatcher(const RunningWatcher&) = delete;
  RunningWatcher& operator=(const RunningWatcher&) = delete;

  void setInterval(std::int64_t seconds) {
    platform::defaultsSetInteger_forKey(seconds, platform::str(kShowProgressMessageIntervalKey));
  }

  TarnwickAppDelegate delegate;
  std::uint64_t terminations = 0;
};
