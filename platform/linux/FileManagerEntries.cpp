#include "platform/linux/FileManagerEntries.h"

#include <filesystem>
#include <vector>

#include "platform/linux/DesktopEntry.h"

namespace platform::lnx {

namespace {

using StringsHandle = GHandle<gchar*, g_strfreev>;

std::vector<std::string> applicationFolders() {
  std::vector<std::string> folders{std::string(g_get_user_data_dir()) + "/applications"};
  for (const gchar* const* folder = g_get_system_data_dirs(); *folder; ++folder)
    folders.push_back(std::string(*folder) + "/applications");
  return folders;
}

bool isFileManager(GKeyFile* entry) {
  gsize count = 0;
  StringsHandle categories(
      g_key_file_get_string_list(entry, kDesktopEntryGroup, G_KEY_FILE_DESKTOP_KEY_CATEGORIES, &count, nullptr));
  for (gsize index = 0; categories && index < count; ++index)
    if (std::string(categories.get()[index]) == "FileManager") return true;
  return false;
}

// The file name of the program the entry starts; empty when it names none.
std::string programOf(GKeyFile* entry) {
  CharsHandle program(g_key_file_get_string(entry, kDesktopEntryGroup, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, nullptr));
  if (!program) {
    CharsHandle exec(g_key_file_get_string(entry, kDesktopEntryGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    StringsHandle words;
    if (exec && g_shell_parse_argv(exec.get(), nullptr, words.out(), nullptr) && words.get()[0])
      program = CharsHandle(g_strdup(words.get()[0]));
  }
  return program ? std::filesystem::path(program.get()).filename().string() : std::string();
}

}  // namespace

std::set<std::string> fileManagerExecutables() {
  std::set<std::string> programs;
  for (const std::string& folder : applicationFolders()) {
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
      if (file.path().extension() != ".desktop") continue;
      KeyFileHandle entry = loadDesktopEntry(file.path().string());
      if (!entry || !isFileManager(entry.get())) continue;
      if (std::string program = programOf(entry.get()); !program.empty()) programs.insert(program);
    }
  }
  return programs;
}

}  // namespace platform::lnx
