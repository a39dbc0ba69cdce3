#pragma once
// The desktop's own settings for assistive technologies, which stand in on Linux for the
// system's accessibility preference pane: the first installed of the known desktops' settings
// applications, opened at its accessibility page.

#include <string>

namespace platform::lnx {

// The command line that opens it ("gnome-control-center universal-access"); empty when
// none is installed.
std::string accessibilitySettingsCommand();
// Opens it; false when none is installed or it cannot be started.
bool openAccessibilitySettings();
// What to tell the user when none can be opened: which settings to open on which desktop
// (in English: translated where shown).
extern const char* const kOpenAccessibilitySettingsAdvice;

}  // namespace platform::lnx
