#pragma once
// The notifications of a file manager's copies, each bringing that file manager to the front
// when clicked and carrying its icon.

#include <string>

#include "app/CopyEnds.h"
#include "app/CopyWindowProfile.h"
#include "app/CopyWindows.h"
#include "platform/Notifications.h"

// The progress interval in seconds: the setting's low 32 bits as a signed number.
double progressInterval();
// Whether progress notifications are switched on; ends are posted either way.
bool progressShown();
// One notification of a copy, typed: its kind, which names and titles it ("File Copy Progress",
// ...), its body, and what a server that updates a copy's notification in place reads (its
// value, heading and stage). A click brings the file manager to the front.
struct CopyNotice {
  enum class Kind { Progress, Complete, Stopped, Failed } kind;
  std::string body;
  platform::Transfer hints;
};
// The body, and the heading, are posted without bidirectional controls and bounded
// (platform/base/NotificationText.h).
void postCopyNotification(const CopyWindowProfile& profile, CopyNotice notice);
// "NN%\n<status text>" of what was last read of the job; the status text alone when its bar
// told no usable fraction (app/ProgressFraction.h).
void postCopyProgress(const CopyWindowProfile& profile, const CopyJob& job);
// `failure`: the file manager's own words for a failed copy, when it had any. Its end replaces
// the copy's progress where the server updates a copy's notification in place: that of `job`,
// or without it that of the file manager's only copy told (app/CopyTransfers.h).
void postCopyEnd(const CopyWindowProfile& profile, CopyEnd end, const std::string& failure = "");
void postCopyEnd(const CopyWindowProfile& profile, CopyEnd end, const CopyJob& job);
