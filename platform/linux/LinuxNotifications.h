#pragma once
// Notifications through the desktop's notification server (org.freedesktop.Notifications) on
// the process's session bus connection. A notification goes out as "Tarnwick"'s, with its
// title as summary, its description as body (escaped where the server reads markup), its
// icon as image data, an urgency from its priority, no expiry when sticky, and the action
// "default", so that the server reports a click (ActionInvoked) to this connection. Notify is
// sent without waiting for its answer, so that a server that does not answer stalls nothing; a
// few answers at most are waited for at once, and past them nothing is posted (a post says it
// was not shown) until the server answers again.
//
// Server identifiers start again at 1 when a server restarts, so each notification gets an
// identifier of this service, never reused, and the server's is kept beside it with the
// server's bus name: the last kMostClickContexts of them, as many as the contexts kept. The
// server's name owner is watched, so a server that goes away takes its notifications with it
// and one that comes (or comes back) is used, and reported ready. Without any server (none runs and none can be
// started) nothing is posted and the log says so once; a failing call is logged once too.

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "platform/Notifications.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

class LinuxNotifications final : public NotificationService {
 public:
  explicit LinuxNotifications(GDBusConnection* connection);
  ~LinuxNotifications() override;

  // The notification server's unique bus name as last seen; empty while none runs.
  const std::string& serverName() const { return owner_; }

 private:
  // The server's identifier is 0, and its name empty, until its answer comes.
  struct Posted {
    std::string server;
    std::uint32_t serverIdentifier;
    std::uint32_t identifier;
  };
  struct Reply {
    VariantHandle body;
    std::string sender;
  };

  void registerApplication(const Dictionary& registration) override;
  std::uint32_t post(const GrowlNotification& notification) override;

  // Whether the server reads markup in bodies, asked once per server; false when it cannot say.
  bool fetchCapabilities(GError** error);
  static std::optional<Reply> replyOf(GDBusMessage* reply, const char* method, const char* replyType, GError** error);
  // Takes `parameters` (floating).
  void sendNotify(std::uint32_t identifier, GVariant* parameters);
  // `reply` is null when the notification was not shown.
  void answered(std::uint32_t identifier, Reply* reply, const GError* error);
  GVariant* notifyParameters(const GrowlNotification& notification);
  void failed(const GError* error);
  // This service's identifier for the server's, or 0.
  std::uint32_t identifierOf(const std::string& server, std::uint32_t serverIdentifier, bool forget);
  // The server went away or was replaced: its notifications are closed.
  void forgetServer(const std::string& server);
  void ownerChanged(const char* owner);
  void signalled(const char* sender, const char* member, GVariant* parameters);

  GDBusConnection* connection_;
  std::set<std::string, std::less<>> enabled_;
  std::deque<Posted> posted_;
  std::uint32_t nextIdentifier_ = 1;
  std::string owner_;
  bool serverMissing_ = false;
  // Notify calls sent whose answer has not come.
  std::size_t unanswered_ = 0;
  bool failureLogged_ = false;
  bool capabilitiesKnown_ = false;
  bool bodyMarkup_ = false;
  std::string capabilitiesServer_;
  Ref<Data> icon_;
  VariantHandle image_;
  // Cancelled when the service ends, so that no answer reaches it after.
  ObjectHandle<GCancellable> pending_;
  guint subscription_ = 0;
  guint watch_ = 0;
};

}  // namespace platform::lnx
