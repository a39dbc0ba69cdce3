#pragma once
// Whether a window's title is one of a profile's copy-window titles, or a status text one of
// its stopped ones. A title may hold the
// file manager's own placeholders: %d and %'d a number, %B, %s and Qt's %1 to %9 any text,
// %% a percent sign; the whole title must match.

#include "app/CopyWindowProfile.h"
#include "platform/base/Values.h"

bool isCopyWindowTitle(const CopyWindowProfile& profile, const platform::String* title);
// Whether a status text is one of the profile's `stoppedStatusTexts`, placeholders as above.
bool isStoppedStatusText(const CopyWindowProfile& profile, const platform::String* text);
// Whether a dialog's text is one of the profile's `errorTexts`, placeholders as above.
bool isErrorText(const CopyWindowProfile& profile, const platform::String* text);
// The profiles were loaded again: what was compiled of the old ones is dropped.
void forgetCompiledTexts();
