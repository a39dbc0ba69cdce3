#include "platform/linux/DesktopEntry.h"

#include "platform/base/RegularFile.h"
#include "platform/base/Utf8.h"

namespace platform::lnx {

KeyFileHandle parseDesktopEntry(std::string_view contents) {
  KeyFileHandle entry(g_key_file_new());
  if (!g_key_file_load_from_data(entry.get(), contents.data(), contents.size(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
    return {};
  return entry;
}

KeyFileHandle loadDesktopEntry(const std::string& path) {
  std::string contents, reason;
  if (readRegularFile(path, kMostDesktopEntryBytes, contents, reason) != FileRead::Read) return {};
  return parseDesktopEntry(contents);
}

std::string execArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  constexpr std::string_view kEscapedInQuotes = "\"`$\\";
  bool quoted = argument.find_first_of(kReserved) != std::string_view::npos;
  std::string text = quoted ? "\"" : "";
  for (char c : argument) {
    if (c == '%') text += '%';
    if (quoted && kEscapedInQuotes.find(c) != std::string_view::npos) text += '\\';
    text += c;
  }
  if (quoted) text += '"';
  return text;
}

std::optional<std::string> execLineStarting(std::string_view program) {
  if (!isUtf8(program)) return std::nullopt;
  if (program.find('%') == std::string_view::npos) return execArgument(program);
  // GLib checks that the program exists as the value reads before its field codes are
  // expanded, so "%%" in it names no program there; a "%" only in an argument is expanded
  // before the program starts, and the shell starts the program it is handed as $0.
  return "/bin/sh -c " + execArgument("exec \"$0\"") + " " + execArgument(program);
}

}  // namespace platform::lnx
