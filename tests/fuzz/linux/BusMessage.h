#pragma once
// The bus readers' fuzz inputs: each one D-Bus message as it comes off the wire, read the way
// a connection reads it, so that a reader sees only what GDBus can hand over.

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>

#include "platform/linux/GHandle.h"

namespace fuzz {

// The message in `data`, or null when GDBus would refuse it.
inline platform::lnx::ObjectHandle<GDBusMessage> messageIn(const std::uint8_t* data, std::size_t size) {
  if (size < 16 || g_dbus_message_bytes_needed(const_cast<guchar*>(data), size, nullptr) != gssize(size)) return {};
  return platform::lnx::ObjectHandle<GDBusMessage>(
      g_dbus_message_new_from_blob(const_cast<guchar*>(data), size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr));
}

}  // namespace fuzz
