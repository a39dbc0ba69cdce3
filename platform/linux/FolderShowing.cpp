#include "platform/linux/FolderShowing.h"

#include "platform/linux/BusCalls.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

void showFolder(GDBusConnection* connection, const std::string& path, const std::string& token) {
  CharsHandle uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return;
  const gchar* uris[] = {uri.get(), nullptr};
  callWithoutWaiting(connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                     "org.freedesktop.FileManager1", "ShowFolders", g_variant_new("(^ass)", uris, token.c_str()),
                     "The folder could not be shown: %s");
}

}  // namespace platform::lnx
