#pragma once
// Bringing an application to the front through its own bus interface, with the activation
// token a Wayland compositor asks of a window that takes the focus. GApplication-based file
// managers (nautilus org.gnome.Nautilus, thunar org.xfce.Thunar, nemo org.Nemo, caja
// org.mate.Caja) export org.freedesktop.Application at the path their name spells; dolphin
// (org.kde.dolphin-PID) exports none, but each of its main windows offers activateWindow.

#include <gio/gio.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace platform::lnx {

struct ApplicationActivation {
  enum class Way { kFreedesktopApplication, kMainWindow };
  Way way;
  std::string name;
  std::string path;
  // The main window's interface; empty for org.freedesktop.Application.
  std::string interface;
};

// How the application of process `pid` can be activated on the bus; nothing when none of the
// names it owns offers it. Asks the bus and waits (a few bounded calls).
std::optional<ApplicationActivation> applicationActivationOf(GDBusConnection* connection, pid_t pid);

// Sends the activation with `token` (none when empty) without waiting; a failure is logged.
void activateApplication(GDBusConnection* connection, const ApplicationActivation& activation,
                         const std::string& token);

}  // namespace platform::lnx
