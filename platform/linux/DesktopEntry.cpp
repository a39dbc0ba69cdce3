#include "platform/linux/DesktopEntry.h"

namespace platform::lnx {

KeyFileHandle loadDesktopEntry(const std::string& path) {
  // Only a regular file, as GLib's own loader takes: a device would be read without end.
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return {};
  CharsHandle text;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), text.out(), &length, nullptr)) return {};
  return parseDesktopEntry(std::string_view(text.get(), length));
}

KeyFileHandle parseDesktopEntry(std::string_view text) {
  KeyFileHandle entry(g_key_file_new());
  if (!g_key_file_load_from_data(entry.get(), text.data(), text.size(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
    return {};
  return entry;
}

std::string execArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  constexpr std::string_view kEscapedInQuotes = "\"`$\\";
  bool quoted = argument.find_first_of(kReserved) != std::string_view::npos;
  std::string text = quoted ? "\"" : "";
  for (char c : argument) {
    if (c == '%') text += '%';
    // Inside quotes these characters still need a backslash, so a b%$ becomes "a b%%\$", with the
    // quotes part of the result.
    if (quoted && kEscapedInQuotes.find(c) != std::string_view::npos) text += '\\';
    text += c;
  }
  if (quoted) text += '"';
  return text;
}

}  // namespace platform::lnx
