#pragma once
// How a copy ended, told from what was seen of it, and telling it: once per copy.

#include <span>

#include "app/CopyWindowProfile.h"
#include "app/CopyWindows.h"

class FileManagerWatch;

enum class CopyEnd {
  Finished,
  Stopped,   // the user stopped it
  Failed,    // the file manager showed an error for it
  CutShort,  // the file manager went before it finished
};

// The end of a copy whose part or window went (`job` null: a window whose parts were never
// found): cut short when its file manager no longer runs; failed when the file manager showed
// an error for it and it did not finish after all; otherwise as the file manager's profile
// tells a stop from a finish.
CopyEnd endByEvidence(const CopyWindowProfile& profile, bool fileManagerRuns, const CopyJob* job);
// Whether what was last read of the copy shows it at its end.
bool readAtItsEnd(const CopyJob& job);
// Posts the job's end, in the file manager's words for a failure, unless it was told already.
void tellCopyEnd(const FileManagerWatch& watch, CopyJob& job, CopyEnd end);
// The ends of jobs whose parts or window went, by evidence: whether the file manager still
// runs is asked once for them all.
void tellJobEnds(const FileManagerWatch& watch, std::span<CopyJob> jobs);
