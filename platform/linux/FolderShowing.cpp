#include "platform/linux/FolderShowing.h"

#include "platform/Log.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

void showFolder(GDBusConnection* connection, const std::string& path, const std::string& token) {
  CharsHandle uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return;
  const gchar* uris[] = {uri.get(), nullptr};
  g_dbus_connection_call(
      connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowFolders", g_variant_new("(^ass)", uris, token.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject* connection, GAsyncResult* result, gpointer) {
        ErrorHandle error;
        VariantHandle reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, error.out()));
        if (!reply) NSLog("The folder could not be shown: %s", {error->message});
      },
      nullptr);
}

}  // namespace platform::lnx
