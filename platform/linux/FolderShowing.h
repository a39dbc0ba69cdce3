#pragma once
// Shows a folder in the desktop's file manager (org.freedesktop.FileManager1), without
// waiting for it, with the activation token (the startup id) of the click that asked, so that
// a Wayland compositor lets its window take the focus; a failure is logged.

#include <gio/gio.h>

#include <string>

namespace platform::lnx {

void showFolder(GDBusConnection* connection, const std::string& path, const std::string& token);

}  // namespace platform::lnx
