#include "platform/linux/GdkMonitors.h"

#include <gdk/gdk.h>

namespace platform::lnx {

std::vector<CGRect> gdkMonitorFrames() {
  std::vector<CGRect> frames;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return frames;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0, count = gdk_display_get_n_monitors(display); i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    CGRect frame{{double(geometry.x), double(geometry.y)}, {double(geometry.width), double(geometry.height)}};
    // Wayland has no primary output: GDK then names none, and the first listed stays first.
    frames.insert(monitor == primary ? frames.begin() : frames.end(), frame);
  }
  return frames;
}

}  // namespace platform::lnx
