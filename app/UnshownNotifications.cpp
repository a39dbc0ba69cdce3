#include "app/UnshownNotifications.h"

#include <utility>

#include "platform/Log.h"

using namespace platform;

void UnshownNotifications::keep(GrowlNotification notification) {
  kept_.push_back(std::move(notification));
  if (kept_.size() <= kMostKept) return;
  kept_.pop_front();
  if (dropLogged_) return;
  dropLogged_ = true;
  NSLog("More than %d notifications wait for a notification server: the oldest are dropped",
        {static_cast<int>(kMostKept)});
}

void UnshownNotifications::postAgain() {
  while (!kept_.empty()) {
    if (!GrowlApplicationBridge::notify(kept_.front())) return;
    kept_.pop_front();
  }
  dropLogged_ = false;
}
