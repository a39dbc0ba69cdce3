#pragma once
// Where a copy window's progress and status are, found once and kept: a progress post then
// reads just the two values. A kept element that is gone is looked for once more.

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
  std::vector<CopyJob> takeJobs();
  // When the search began, by the installed clock.
  double started() const { return started_; }

 private:
  const CopyWindowProfile& profile_;
  DescendantWalk walk_;
  std::vector<CopyJob> jobs_;
  // The buttons before each job's status, and after the last.
  std::vector<std::vector<platform::Ref<platform::Element>>> buttons_{1};
  platform::Ref<platform::Element> bar_;
  double started_;
};

// The jobs the window shows, searched for at once (for as long as any search below an element goes on).
std::vector<CopyJob> copyJobsOf(const CopyWindowProfile& profile, platform::Element* window);

// Reads the job's progress and status into it; false when they cannot be read now (the
// progress bar not found, or the file manager not answering).
bool readJob(const CopyWindowProfile& profile, CopyWindow& copy, CopyJob& job);
