#pragma once
// Desktop entry files (freedesktop.org's Desktop Entry format): reading one, and writing a
// program's path into an Exec line.

#include <string>
#include <string_view>

#include "platform/linux/GHandle.h"

namespace platform::lnx {

inline constexpr const char* kDesktopEntryGroup = "Desktop Entry";

using KeyFileHandle = GHandle<GKeyFile, g_key_file_unref>;

// The file at `path` as a key file with its translations; null when it cannot be read or is
// not one.
KeyFileHandle loadDesktopEntry(const std::string& path);
// `text` as a key file with its translations; null when it is not one.
KeyFileHandle parseDesktopEntry(std::string_view text);

// `argument` as one argument of an Exec value, before the value's own string escapes:
// quoted when it holds a reserved character, and with "%" doubled, as field codes need.
std::string execArgument(std::string_view argument);

}  // namespace platform::lnx
