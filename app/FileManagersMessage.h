#pragma once
// What the settings window says of the file managers Tarnwick follows on a desktop (every
// profile but the simulated one's) and of those of them running now.

#include <string>

// "File managers followed: thunar, nemo, caja, dolphin, nautilus. Running: thunar.", or
// "... None is running." when none of them runs.
std::string fileManagersMessage();
