#pragma once
// What the notification server's replies and signals say.

#include <gio/gio.h>

#include <cstdint>

namespace platform::lnx {

// The action every notification carries, so that the server reports a click on it.
inline constexpr const char* kDefaultAction = "default";
// The action of a transfer's notification that shows the folder it goes to.
inline constexpr const char* kOpenFolderAction = "open-folder";

// What an (as) answer to GetCapabilities says the server does.
struct ServerCapabilities {
  bool bodyMarkup = false;
  bool actions = false;
  // It keeps notifications until the user removes them.
  bool persistence = false;
};
ServerCapabilities capabilitiesIn(GVariant* capabilities);
// The server's identifier in a (u) answer to Notify.
std::uint32_t notificationIdentifierIn(GVariant* reply);

// What a signal of the server tells of one of its notifications; kNone for any other signal
// and for a click on an action of no one's.
struct ServerSignal {
  enum Kind { kNone, kClicked, kOpenFolder, kClosed } kind = kNone;
  std::uint32_t serverIdentifier = 0;
};
ServerSignal serverSignalIn(const char* member, GVariant* parameters);

}  // namespace platform::lnx
