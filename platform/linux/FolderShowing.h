#pragma once
// Shows a folder in the desktop's file manager (org.freedesktop.FileManager1), without
// waiting for it; a failure is logged.

#include <gio/gio.h>

#include <string>

namespace platform::lnx {

void showFolder(GDBusConnection* connection, const std::string& path);

}  // namespace platform::lnx
