#include "platform/linux/BusCalls.h"

#include "platform/Log.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

void callWithoutWaiting(GDBusConnection* connection, const char* name, const char* path, const char* interface,
                        const char* method, GVariant* parameters, const char* failure) {
  g_dbus_connection_call(
      connection, name, path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject* connection, GAsyncResult* result, gpointer failure) {
        ErrorHandle error;
        VariantHandle reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, error.out()));
        if (!reply) NSLog(static_cast<const char*>(failure), {error->message});
      },
      const_cast<char*>(failure));
}

}  // namespace platform::lnx
