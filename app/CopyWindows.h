#pragma once
// The copy-titled windows the watcher follows, by the window's identity. A record is pending
// while a part the watcher reads is not there yet: a run-loop timer hands it back to be
// looked at again, every half second for five seconds at most, and no timer is armed while
// nothing is pending. A record, and its window's progress due date in `showMessageDateDic`,
// go with the window. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Accessibility.h"

// One copy in a window: its status text and progress bar, kept once found, and what was
// last read of them.
struct CopyJob {
  // Its changes and destruction are subscribed to.
  platform::Ref<platform::Element> status;
  platform::Ref<platform::Element> progress;
  // The bar's range: 0 to 1 unless it says otherwise.
  double minimum = 0;
  double maximum = 1;
  double fraction = -1;  // 0 to 1; below 0 until read
  // The largest rise between two reads: how far short of the end a finished copy's last can be.
  double largestStep = 0;
  platform::Ref<platform::Object> lastStatus;
  // Its part's first button that was enabled when found, and whether it was last read disabled.
  platform::Ref<platform::Element> stopButton;
  bool stopped = false;
};

struct CopyWindow {
  platform::Ref<platform::Element> window;
  // The copies it shows, once found; one for a window of one copy.
  std::vector<CopyJob> jobs;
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
// The job of `copy` whose status text is `status`, or null.
CopyJob* jobWithStatus(CopyWindow& copy, const platform::Element* status);
// The watched windows, for a look at each.
std::vector<CopyWindow*> watchedCopyWindows();
// Hands the record to `look` half a second from now, if it is still followed then; false,
// arming nothing, once its re-checks are used up.
bool recheckCopyWindowLater(CopyWindow& copy, void (*look)(CopyWindow& copy));
void forgetCopyWindow(const void* window);
void forgetAllCopyWindows();

// Logs the failed request the first time one fails for this window.
void logCopyWindowFailure(CopyWindow& copy, const char* request, platform::AXError error);

// The progress due date, by the window or, where a window shows several copies, by a job's
// status text: set `seconds` from now, and read (null when there is none).
void setProgressDueDate(const void* owner, double seconds);
const platform::Date* progressDueDate(const void* owner);
void removeProgressDueDate(const void* owner);
