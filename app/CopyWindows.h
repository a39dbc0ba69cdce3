#pragma once
// The copy-titled windows the watcher follows, by the window's identity. A record is pending
// while a part the watcher reads is not there yet: a run-loop timer hands it back to be
// looked at again, every half second for five seconds at most, and no timer is armed while
// nothing is pending. A record, and its window's progress due date in `showMessageDateDic`,
// go with the window. Main thread only.

#include <cstddef>
#include <cstdint>

#include "platform/Accessibility.h"

struct CopyWindow {
  platform::Ref<platform::Element> window;
  // The status line, once found: its changes and destruction are subscribed to.
  platform::Ref<platform::Element> status;
  // Subscribed to the window's destruction, so its end will be reported.
  bool watched = false;
  int rechecksLeft = 10;
  std::uint64_t recheckTimer = 0;
  bool failureLogged = false;
};

// A new record for `window`; null when the window is followed already.
CopyWindow* addCopyWindow(platform::Element* window);
// The record of a window followed, or null.
CopyWindow* copyWindowOf(const void* window);
CopyWindow* copyWindowWithStatus(const platform::Element* status);
std::size_t watchedCopyWindowCount();
// Hands the record to `look` half a second from now, if it is still followed then; false,
// arming nothing, once its re-checks are used up.
bool recheckCopyWindowLater(CopyWindow& copy, void (*look)(CopyWindow& copy));
void forgetCopyWindow(const void* window);
void forgetAllCopyWindows();

// Logs the failed request the first time one fails for this window.
void logCopyWindowFailure(CopyWindow& copy, const char* request, platform::AXError error);

// The progress due date: set `seconds` from now, and read (null when there is none).
void setProgressDueDate(const void* window, double seconds);
const platform::Date* progressDueDate(const void* window);
