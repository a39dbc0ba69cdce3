#include "platform/linux/LinuxAccessibilitySettings.h"

#include <glib.h>

#include "platform/linux/GHandle.h"
#include "platform/linux/LinuxWords.h"

namespace platform::lnx {

namespace {

struct SettingsApplication {
  const char* program;
  const char* page;  // empty for an application that is the page
};

// Order is preference: the first program found wins, whichever desktop is running. With both KDE
// entries installed, "systemsettings" is chosen before "systemsettings5".
constexpr SettingsApplication kApplications[] = {
    {"gnome-control-center", "universal-access"},
    {"cinnamon-settings", "universal-access"},
    {"budgie-control-center", "universal-access"},
    {"systemsettings", "kcm_access"},
    {"systemsettings5", "kcm_access"},
    {"mate-at-properties", ""},
    {"xfce4-accessibility-settings", ""},
};

using StringsHandle = GHandle<gchar*, g_strfreev>;

}  // namespace

const char* const kOpenAccessibilitySettingsAdvice = marked(
    "Open your desktop's accessibility settings and turn on assistive technologies: GNOME Settings > "
    "Accessibility, MATE Assistive Technologies, Xfce Accessibility or KDE System Settings > Accessibility.");

std::string accessibilitySettingsCommand() {
  for (const SettingsApplication& application : kApplications) {
    // Null when the program is not on PATH. The path only proves presence; the command uses the
    // bare name, which the spawn looks up again.
    CharsHandle path(g_find_program_in_path(application.program));
    if (path)
      return *application.page ? std::string(application.program) + " " + application.page : application.program;
  }
  return {};
}

bool openAccessibilitySettings() {
  std::string command = accessibilitySettingsCommand();
  StringsHandle arguments;
  // Splits "systemsettings kcm_access" into two strings with a closing null, as the spawn call
  // needs.
  if (command.empty() || !g_shell_parse_argv(command.c_str(), nullptr, arguments.out(), nullptr)) return false;
  // Not waited for: GLib leaves the settings application to the system once it has started.
  return g_spawn_async(nullptr, arguments.get(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace platform::lnx
