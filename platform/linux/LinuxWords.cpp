#include "platform/linux/LinuxWords.h"

#include <libintl.h>

#include <clocale>

namespace platform::lnx {

namespace {

// The application's texts that another desktop's words would mislead on Linux, and those it
// keeps, so that the catalogue holds each.
struct Words {
  std::string_view text;
  const char* onLinux;
};

constexpr Words same(const char* text) { return {text, text}; }

constexpr Words kWords[] = {
    {"\"Enable access for assistive devices\" is ON.", marked("Accessibility (assistive technologies) is on.")},
    {"\"Enable access for assistive devices\" is OFF. Tarnwick cannot see copies until it is on.",
     marked("Accessibility (assistive technologies) is off: Tarnwick cannot see copies until it is switched on in "
            "the desktop's accessibility settings (GNOME: toolkit-accessibility).")},
    {"Open Universal Access…", marked("Open Accessibility Settings…")},
    {"Launch Tarnwick at login", marked("Start Tarnwick when you log in")},
    {"Show this window at launch", marked("Show this window when Tarnwick starts")},
    {"Hide the Dock icon (from the next launch)", marked("Hide the panel icon (from the next start)")},
    same(marked("Show progress notifications")),
    same(marked("Seconds between progress notifications")),
    same(marked("Title of the copy window")),
    same(marked("File Copy Progress")),
    same(marked("File Copy Complete")),
    same(marked("File Copy Stopped")),
    same(marked("File Copy Failed")),
    same(marked("The file manager quit before the copy finished.")),
    same(marked("The copy was stopped before it finished.")),
    same(marked("The copy failed before it finished.")),
};

}  // namespace

void useTheDesktopsLanguage(const std::string& localeFolder) {
  std::setlocale(LC_ALL, "");
  bindtextdomain(kTextDomain, localeFolder.c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string translated(const char* text) { return dgettext(kTextDomain, text); }

std::string desktopWords(std::string_view text) {
  for (const Words& words : kWords)
    if (words.text == text) return translated(words.onLinux);
  return std::string(text);
}

}  // namespace platform::lnx
