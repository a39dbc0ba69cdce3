#pragma once
// The activation token a notification server (Desktop Notifications 1.2) hands over just
// before it reports a click (ActivationToken, then ActionInvoked): kept for the activation the
// click causes, which a Wayland compositor lets take the focus only with it. Given once, since
// a compositor honours a token once, and only while fresh, so that a click of a server that
// sends none never carries an older click's.

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform::lnx {

struct ActivationToken {
  std::uint32_t serverIdentifier = 0;
  std::string token;
};
// The token of an ActivationToken signal; nothing for any other signal.
std::optional<ActivationToken> activationTokenIn(const char* member, GVariant* parameters);

class ActivationTokens {
 public:
  void keep(std::string token);
  // The token kept, which is then gone; empty when none came lately.
  std::string take();

 private:
  std::string token_;
  std::int64_t keptAt_ = 0;
};

}  // namespace platform::lnx
