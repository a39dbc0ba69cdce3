#pragma once
// Whether this process can know where windows are on the screen, and so which one is under a
// point: on an X session it can. On a Wayland session (WAYLAND_DISPLAY set) it cannot, even
// with Xwayland, whose server knows only its own clients' windows, not the Wayland windows
// that may cover them: GTK 3 and Qt there report each window of theirs at 0,0.

namespace platform::lnx {

bool windowPlacesKnown(bool hasXDisplay);

}  // namespace platform::lnx
