#pragma once
// The monitors GDK reports, for a desktop without X (a Wayland compositor's outputs): each
// one's geometry in logical pixels (its device pixels divided by its scale factor), those of
// the compositor's windows and of the accessibility service, in top-left coordinates, the
// primary one first. Empty when GDK has no display.

#include <vector>

#include "platform/base/AXValue.h"

namespace platform::lnx {

std::vector<CGRect> gdkMonitorFrames();

}  // namespace platform::lnx
