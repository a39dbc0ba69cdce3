#pragma once
// What the fuzz targets of the Linux readers share: GLib's complaints end a run, and an input
// can be read as one D-Bus message as it comes off the wire, the way a connection reads it.

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>

#include "platform/linux/GHandle.h"

namespace fuzz {

// A reader that misuses GLib (a wrong type, a null where none may be) makes GLib complain
// and go on; here that ends the run like a crash. GLib's warnings are its own business (its
// key-file parser warns of a GError set twice on a value such as `Name=\q\`).
inline void failOnGLibComplaints() { g_log_set_always_fatal(G_LOG_LEVEL_CRITICAL); }

// The message in `data`, or null when GDBus would refuse it.
inline platform::lnx::ObjectHandle<GDBusMessage> messageIn(const std::uint8_t* data, std::size_t size) {
  if (size < 16 || g_dbus_message_bytes_needed(const_cast<guchar*>(data), size, nullptr) != gssize(size)) return {};
  return platform::lnx::ObjectHandle<GDBusMessage>(
      g_dbus_message_new_from_blob(const_cast<guchar*>(data), size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr));
}

}  // namespace fuzz
