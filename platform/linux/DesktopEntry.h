#pragma once
// Desktop entry files (freedesktop.org's Desktop Entry format): reading one, and the Exec line
// that starts a program.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/GHandle.h"

namespace platform::lnx {

inline constexpr const char* kDesktopEntryGroup = "Desktop Entry";
// The most of a desktop entry read: forty times the largest installed here (thunar's, 24 KB).
inline constexpr std::size_t kMostDesktopEntryBytes = 1 << 20;

using KeyFileHandle = GHandle<GKeyFile, g_key_file_unref>;

// `contents` as a key file with its translations; null when it is not one.
KeyFileHandle parseDesktopEntry(std::string_view contents);
// The regular file at `path`, of at most kMostDesktopEntryBytes, as parseDesktopEntry reads
// it; null when it cannot be read or is not one.
KeyFileHandle loadDesktopEntry(const std::string& path);

// `argument` as one argument of an Exec value, before the value's own string escapes:
// quoted when it holds a reserved character, and with "%" doubled, as field codes need.
std::string execArgument(std::string_view argument);

// The Exec value that starts `program` (an absolute path) as it is, both for GLib's
// GDesktopAppInfo, which desktops start their autostart entries with, and for the other
// desktops' readers of desktop entries; none when no value can: a value must be UTF-8.
std::optional<std::string> execLineStarting(std::string_view program);

}  // namespace platform::lnx
