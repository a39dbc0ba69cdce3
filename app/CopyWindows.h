#pragma once
// What the watcher keeps of the copies a file manager shows: each copy (a job) with the parts
// it reads and what it last read of them, and each window that shows copies. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Subscription.h"
#include "platform/Accessibility.h"

// One copy: its status text and progress bar, kept once found, what was last read of them,
// and the evidence its end is told by. Its end is told once.
struct CopyJob {
  // The file manager's own heading for it ("Copying files to …"), where its profile reads one:
  // the text element, until it is read.
  std::string heading;
  platform::Ref<platform::Element> headingText;
  // Its changes and destruction are subscribed to.
  platform::Ref<platform::Element> status;
  platform::Ref<platform::Element> progress;
  // Where a window's copies sit is known: the child of their container that holds its parts.
  platform::Ref<platform::Element> part;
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

class JobSearch;

// The copies an element shows that is no window of their own (an operations popover): the
// element, and each copy as it was found and last read.
struct ShownCopies {
  platform::Ref<platform::Element> window;
  std::vector<CopyJob> jobs;
};

// Where a window of several copies holds them, learnt once it shows two alike: the element
// with one child (a part) per copy, and the child indices from a part to its bar, its status
// text and, where the profile reads one, its stop button. No container: not known.
struct JobShape {
  platform::Ref<platform::Element> container;
  std::vector<std::size_t> toBar, toStatus, toStopButton, toHeading;
};

struct CopyWindow {
  platform::Ref<platform::Element> window;
  // The copies it shows, once found; one for a window of one copy.
  std::vector<CopyJob> jobs;
  // The search for them while it goes on across turns of the main loop.
  std::shared_ptr<JobSearch> jobSearch;
  JobShape shape;
  // Its destruction, and the changes of what it holds where it can show several copies.
  Subscription destroyed;
  Subscription layoutChanged;
  // What is shown of copies that ended and is never taken for another copy while it stays:
  // their bars, or, where the shape is known, their parts.
  std::vector<platform::Ref<platform::Element>> spentBars;
  std::vector<platform::Ref<platform::Element>> spentParts;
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
