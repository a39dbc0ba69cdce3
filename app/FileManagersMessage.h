#pragma once
// What the settings window and the log say of the file managers Tarnwick follows on a desktop
// (every profile but the simulated one's), of those of them running now, and of the running
// applications that look like file managers but have no profile.

#include <string>

// "File managers followed: thunar, nemo, caja, dolphin, nautilus, pcmanfm, pcmanfm-qt.
// Running: thunar.", or "... None is running." when none of them runs; empty where no file
// manager of a desktop has a profile (the simulated desktop's own alone).
std::string fileManagersMessage();
// "Running without a profile, not followed: spacefm. To follow one, add a profile in
// ~/.config/tarnwick/profiles/, see docs/profiles.md."; empty when every file manager that
// runs has a profile.
std::string unfollowedFileManagersMessage();
