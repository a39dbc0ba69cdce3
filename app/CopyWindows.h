#pragma once
// What the watcher keeps of the copies a file manager shows: each copy (a job) with the parts
// it reads and what it last read of them, and each window that shows copies. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Subscription.h"
#include "platform/Accessibility.h"

// One copy: its status text and progress bar, kept once found, what was last read of them,
// and the evidence its end is told by. Its end is told once.
struct CopyJob {
  // Its changes and destruction are subscribed to.
  platform::Ref<platform::Element> status;
  platform::Ref<platform::Element> progress;
  // The bar's range: 0 to 1 unless it says otherwise.
  double minimum = 0;
  double maximum = 1;
  double fraction = -1;        // 0 to 1, the last one known; below 0 until one is
  bool fractionKnown = false;  // the last read's bar told one
  // The largest rise between two reads: how far short of the end a finished copy's last can be.
  double largestStep = 0;
  platform::Ref<platform::Object> lastStatus;
  // Its part's first button that was enabled when found, and whether it was last read disabled.
  platform::Ref<platform::Element> stopButton;
  bool stopped = false;
  // The file manager showed an error for it, in these words (empty when they could not be read).
  bool failed = false;
  std::string failure;
  double fractionAtFailure = -1;
  // A rise was read since: the bar's catching up with where the copy stopped.
  bool caughtUpSinceFailure = false;
  bool ended = false;
  Subscription statusChanged;
  Subscription statusDestroyed;
};

struct CopyWindow {
  platform::Ref<platform::Element> window;
  // The copies it shows, once found; one for a window of one copy.
  std::vector<CopyJob> jobs;
  // Its destruction, and the changes of what it holds where it can show several copies.
  Subscription destroyed;
  Subscription layoutChanged;
  // The bars of copies that ended while their bars stayed: never paired with another text.
  std::vector<platform::Ref<platform::Element>> spentBars;
  // The end of a window whose copy's parts were never found.
  bool ended = false;
  int rechecksLeft = 10;
  std::uint64_t recheckTimer = 0;
  bool failureLogged = false;

  // Its end will be reported.
  bool watched() const { return static_cast<bool>(destroyed); }
};

// The job of `copy` whose status text is `status`, or null.
CopyJob* jobWithStatus(CopyWindow& copy, const platform::Element* status);

// The progress due date, by the window or, where a window shows several copies, by a job's
// status text: set `seconds` from now, and read (null when there is none).
void setProgressDueDate(const void* owner, double seconds);
const platform::Date* progressDueDate(const void* owner);
void removeProgressDueDate(const void* owner);
