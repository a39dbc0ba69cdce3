#pragma once
// Which copy a notification tells of, for a server that shows each copy as one notification
// updated in place: every copy told gets a key of its own, kept until its end is told.

#include "app/CopyWindowProfile.h"
#include "app/CopyWindows.h"
#include "platform/Notifications.h"

// The copy `job` of the file manager of `profile`, at `stage`; any stage but Running is its end.
platform::Transfer transferOfJob(const CopyWindowProfile& profile, const CopyJob& job, platform::Transfer::Stage stage);
// An end told without its job: that of the file manager's one copy told and not ended, if it has
// exactly one; otherwise of no copy (key 0).
platform::Transfer transferOfItsOnlyCopy(const CopyWindowProfile& profile, platform::Transfer::Stage stage);
