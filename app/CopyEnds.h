#pragma once
// How a copy ended, told from what was seen of it, and telling it: once per copy.

#include <string>

#include "app/CopyWindows.h"

class FileManagerWatch;

enum class CopyEnd {
  Finished,
  Stopped,   // the user stopped it
  Failed,    // the file manager showed an error for it
  CutShort,  // the file manager went before it finished
};

// The end of a copy whose part or window went (`job` null: a window whose parts were never
// found): cut short when its file manager went with it; failed when the file manager showed
// an error for it and it did not finish after all; otherwise as the file manager's profile
// tells a stop from a finish.
CopyEnd endByEvidence(const FileManagerWatch& watch, const CopyJob* job);
// Whether what was last read of the copy shows it at its end.
bool readAtItsEnd(const CopyJob& job);
// Posts the end unless `told` says it was told already; `failure` is the file manager's words.
void tellCopyEnd(const FileManagerWatch& watch, bool& told, CopyEnd end, const std::string& failure = "");
// The end of a job, by evidence.
void tellJobEnd(const FileManagerWatch& watch, CopyJob& job);
