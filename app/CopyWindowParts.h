#pragma once
// Where a copy window's progress and status are, found once and kept: a progress post then
// reads just the two values. A kept element that is gone is looked for once more.

#include <string>
#include <vector>

#include "app/CopyWindowProfile.h"
#include "app/CopyWindows.h"

// The jobs of a window laid out as progress bars each followed by its status text, in
// document order, their bars' ranges read where the profile scales by them.
std::vector<CopyJob> copyJobsOf(const CopyWindowProfile& profile, platform::Element* window);

// Reads the job's progress and status into it; false when they cannot be read now (the
// progress bar not found, or the file manager not answering).
bool readJob(const CopyWindowProfile& profile, CopyWindow& copy, CopyJob& job);

// The file manager showed an error for the job, in these words: it has failed where it was
// last read, unless it is seen to go on.
void markFailed(CopyJob& job, std::string failure);
