#pragma once
// Where a copy window's progress and status are, found once and kept: a progress post then
// reads just the two values. A kept element that is gone is looked for once more. Where a
// window shows several copies alike, a copy added later is found from their shape.

#include <vector>

#include "app/CopyWindowProfile.h"
#include "app/CopyWindows.h"

// The jobs of a window laid out as progress bars each followed by its status text, in
// document order, their bars' ranges read where the profile scales by them. With `shape`:
// where two or more jobs sit alike, the shape is learnt and each job's part kept.
std::vector<CopyJob> copyJobsOf(const CopyWindowProfile& profile, platform::Element* window,
                                JobShape* shape = nullptr);
// The jobs in `part`, a child of the shape's container: its parts found the way the shape
// says, a few requests, or, where it is shaped otherwise, by looking through it.
std::vector<CopyJob> copyJobsInPart(const CopyWindowProfile& profile, const JobShape& shape, platform::Element* part);

// Reads the job's progress and status into it; false when they cannot be read now (the
// progress bar not found, or the file manager not answering).
bool readJob(const CopyWindowProfile& profile, platform::Element* window, CopyJob& job);
