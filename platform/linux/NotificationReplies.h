#pragma once
// What the notification server's replies and signals say.

#include <gio/gio.h>

#include <cstdint>

namespace platform::lnx {

// The action every notification carries, so that the server reports a click on it.
inline constexpr const char* kDefaultAction = "default";

// Whether an (as) answer to GetCapabilities names "body-markup".
bool readsBodyMarkup(GVariant* capabilities);
// The server's identifier in a (u) answer to Notify.
std::uint32_t notificationIdentifierIn(GVariant* reply);

// What a signal of the server tells of one of its notifications; kNone for any other signal
// and for a click on another action than the default one.
struct ServerSignal {
  enum Kind { kNone, kClicked, kClosed } kind = kNone;
  std::uint32_t serverIdentifier = 0;
};
ServerSignal serverSignalIn(const char* member, GVariant* parameters);

}  // namespace platform::lnx
