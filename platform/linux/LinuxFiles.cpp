#include "platform/linux/LinuxFiles.h"

#include <sys/stat.h>

#include "platform/linux/DesktopEntry.h"

namespace platform::lnx {

namespace {

// The entry's Name= in the user's language; empty when it is not a desktop entry with one.
std::string desktopEntryName(const std::string& path) {
  if (!path.ends_with(".desktop")) return {};
  KeyFileHandle entry = loadDesktopEntry(path);
  if (!entry) return {};
  CharsHandle name(g_key_file_get_locale_string(entry.get(), kDesktopEntryGroup, "Name", nullptr, nullptr));
  return name ? name.get() : "";
}

}  // namespace

bool LinuxFiles::fileExists(const std::string& path, bool* isDirectory) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
  return true;
}

std::string LinuxFiles::displayNameAtPath(const std::string& path) {
  if (std::string name = desktopEntryName(path); !name.empty()) return name;
  // The name in UTF-8 whatever the file system's encoding, as the file manager shows it.
  CharsHandle name(g_filename_display_basename(path.c_str()));
  return name.get();
}

OSStatus LinuxFiles::copyIconOfFile(const std::string& path, IconRef** out) {
  if (!out) return paramErr;
  *out = nullptr;
  if (!fileExists(path, nullptr)) return fnfErr;
  ObjectHandle<GFile> file(g_file_new_for_path(path.c_str()));
  ObjectHandle<GFileInfo> info(
      g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (!info || !g_file_info_get_icon(info.get())) return noIconDataAvailableErr;
  CharsHandle canonical(g_canonicalize_filename(path.c_str(), nullptr));
  *out = make<IconRef>(canonical.get()).leak();
  return noErr;
}

}  // namespace platform::lnx
