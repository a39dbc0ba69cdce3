#pragma once
// Where a copy window's progress and status are, found once and kept: a progress post then
// reads just the two values. A kept element that is gone is looked for once more. Where a
// window shows several copies alike, a copy added later is found from their shape.

#include <deque>
#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "app/CopyWindowProfile.h"
#include "app/CopyWindows.h"

// A look searches a window for its jobs this long at most, and the search goes on over
// further looks, one a turn of the main loop, for this long in all.
inline constexpr double kJobSearchSliceSeconds = 0.05;
inline constexpr double kJobSearchSeconds = 120;

// The search for the jobs of a window laid out as progress bars each followed by its status
// text, in document order, a slice of time at a time (a window too big to search at once
// does not hold the main loop).
class JobSearch {
 public:
  JobSearch(const CopyWindowProfile& profile, platform::Element* window);
  // Searches for up to `seconds` more; true once the whole window is searched.
  bool resume(double seconds);
  // The jobs found so far, their bars' ranges read where the profile scales by them. Once.
  // With `shape`: where two or more jobs sit alike, the shape is learnt and each job's part kept.
  std::vector<CopyJob> takeJobs(JobShape* shape = nullptr);
  // When the search began, by the installed clock.
  double started() const { return started_; }

 private:
  // Child indices from one element down to another.
  using Path = std::vector<std::size_t>;
  struct Button {
    platform::Ref<platform::Element> element;
    Path path;
  };
  // A job as the walk met it: the ways from the window to its bar, its status text and its
  // stop button (empty: none), and the elements on the way to its status text.
  struct Placed {
    Path toBar, toStatus, toStopButton, toHeading;
    std::vector<platform::Ref<platform::Element>> onTheWay;
  };
  // A text the walk met, with the way to it.
  struct Text {
    platform::Ref<platform::Element> element;
    Path path;
    std::vector<platform::Ref<platform::Element>> onTheWay;
  };
  void addJob(const Text& status);
  static bool sitsAlike(const Placed& first, const Placed& each, std::size_t depth);
  void learnShape(std::vector<CopyJob>& jobs, JobShape& shape) const;

  const CopyWindowProfile& profile_;
  platform::Ref<platform::Element> window_;
  DescendantWalk walk_;
  std::vector<CopyJob> jobs_;
  std::vector<Placed> placed_;
  // The buttons before each job's status, and after the last.
  std::vector<std::vector<Button>> buttons_{1};
  platform::Ref<platform::Element> bar_;
  // Where the status comes before its bar: the last texts met since the last job.
  std::deque<Text> textsBefore_;
  // The first text since the last job's status, before any bar: the next job's heading.
  platform::Ref<platform::Element> heading_;
  // Where the walk is, where it met the last bar and the heading.
  Path path_, toBar_, toHeading_;
  std::vector<platform::Ref<platform::Element>> onTheWay_;
  double started_;
};

// The jobs the window shows, searched for at once (for as long as any search below an element
// goes on); with `shape`, as JobSearch::takeJobs says.
std::vector<CopyJob> copyJobsOf(const CopyWindowProfile& profile, platform::Element* window,
                                JobShape* shape = nullptr);
// The jobs in `part`, a child of the shape's container: its parts found the way the shape
// says, a few requests, or, where it is shaped otherwise, by looking through it.
std::vector<CopyJob> copyJobsInPart(const CopyWindowProfile& profile, const JobShape& shape, platform::Element* part);

// Reads the job's progress and status into it; false when they cannot be read now (the
// progress bar not found, or the file manager not answering).
bool readJob(const CopyWindowProfile& profile, platform::Element* window, CopyJob& job);
// Reads the job's status, or its progress (and the state of its stop button), alone into it;
// false when it cannot be read now.
bool readStatus(const CopyWindowProfile& profile, CopyJob& job);
bool readProgress(const CopyWindowProfile& profile, platform::Element* window, CopyJob& job);

// The file manager showed an error for the job, in these words: it has failed where it was
// last read, unless it is seen to go on.
void markFailed(CopyJob& job, std::string failure);
