#pragma once
// Notifications no server could show, kept to be posted again once one can: at most
// kMostKept, the oldest dropped first (the log says so once until they are shown again).

#include <cstddef>
#include <deque>

#include "platform/Notifications.h"

class UnshownNotifications {
 public:
  static constexpr std::size_t kMostKept = 32;

  void keep(platform::GrowlNotification notification);
  // Posts the kept ones in the order they were kept, each until it is shown: the first not
  // shown, and those after it, stay kept.
  void postAgain();

 private:
  std::deque<platform::GrowlNotification> kept_;
  bool dropLogged_ = false;
};
