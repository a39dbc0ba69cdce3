#pragma once
// Notifications through the desktop's notification server (org.freedesktop.Notifications) on
// the process's session bus connection. A notification goes out as "Tarnwick"'s, with its
// title as summary, its description as body (escaped where the server reads markup), its
// icon as image data, an urgency from its priority, no expiry when sticky, and the action
// "default", so that the server reports a click (ActionInvoked) to this connection.
//
// A transfer's notifications are one on the server, each replacing the one before (the
// replaces_id the server gave it), its end too: a post that comes while the one before waits
// for its identifier waits too, only the latest kept. Its heading opens the body; it carries
// the category, urgency, bar value and transient or resident hints, and an "Open folder" action
// where the server draws actions and the destination is known. A transfer's end the server
// takes but does not answer within a bound is handed back to the delegate as not shown.
//
// Notify is sent without waiting for its answer, so that a server that does not answer stalls
// nothing; a few answers at most are waited for at once, and past them nothing is posted (a
// post says it was not shown) until the server answers again.
//
// Server identifiers start again at 1 when a server restarts, so each notification gets an
// identifier of this service, never reused, and the server's is kept beside it with the
// server's bus name: the last kMostClickContexts of them, as many as the contexts kept. The
// server's name owner is watched, so a server that goes away takes its notifications with it
// and one that comes (or comes back) is used, and reported ready. Without any server (none runs and none can be
// started) nothing is posted and the log says so once; a failing call is logged once too.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/Notifications.h"
#include "platform/linux/ActivationTokens.h"
#include "platform/linux/GHandle.h"
#include "platform/linux/NotificationReplies.h"

namespace platform::lnx {

class LinuxNotifications final : public NotificationService {
 public:
  // A click's activation token goes to `tokens`, when given.
  explicit LinuxNotifications(GDBusConnection* connection, ActivationTokens* tokens = nullptr);
  ~LinuxNotifications() override;

  // The notification server's unique bus name as last seen; empty while none runs.
  const std::string& serverName() const { return owner_; }

 private:
  // The server's identifier is 0, and its name empty, until its answer comes.
  struct Posted {
    std::string server;
    std::uint32_t serverIdentifier;
    std::uint32_t identifier;
    std::string destination;
  };
  // A transfer's notification as the server holds it.
  struct TransferShown {
    // What its next notification replaces: 0 until the server has given one.
    std::uint32_t serverIdentifier = 0;
    // A Notify of it was sent and its answer has not come.
    bool awaiting = false;
    // The latest post that came meanwhile, with its identifier: sent once the answer comes.
    std::optional<std::pair<std::uint32_t, GrowlNotification>> queued;
  };
  struct Reply {
    VariantHandle body;
    std::string sender;
  };

  void registerApplication(const Dictionary& registration) override;
  std::uint32_t post(const GrowlNotification& notification) override;

  // What the server does, asked once per server; nothing when it cannot say.
  bool fetchCapabilities(GError** error);
  static std::optional<Reply> replyOf(GDBusMessage* reply, const char* method, const char* replyType, GError** error);
  // Sent now, or queued behind its transfer's notification waiting for its answer.
  void postTransfer(std::uint32_t identifier, const GrowlNotification& notification);
  void sendNotify(std::uint32_t identifier, const GrowlNotification& notification, std::uint32_t replaces);
  // `reply` is null when the notification was not shown.
  void answered(std::uint32_t identifier, const GrowlNotification& notification, Reply* reply, const GError* error);
  // `serverIdentifier` is 0 when the server did not show it.
  void transferAnswered(const Transfer& transfer, std::uint32_t serverIdentifier);
  GVariant* notifyParameters(const GrowlNotification& notification, std::uint32_t replaces);
  void forgetPosted(std::uint32_t identifier);
  void failed(const GError* error);
  // What was posted as the server's notification, or null.
  Posted* postedAs(const std::string& server, std::uint32_t serverIdentifier);
  // The server went away or was replaced: its notifications are closed.
  void forgetServer(const std::string& server);
  void ownerChanged(const char* owner);
  void signalled(const char* sender, const char* member, GVariant* parameters);
  // Whether the signal was an activation token, kept when it is for one of these notifications.
  bool keptActivationToken(const char* sender, const char* member, GVariant* parameters);

  GDBusConnection* connection_;
  ActivationTokens* tokens_;
  std::set<std::string, std::less<>> enabled_;
  std::deque<Posted> posted_;
  // By transfer key, the oldest transfer first.
  std::map<std::uint64_t, TransferShown> transfers_;
  std::uint32_t nextIdentifier_ = 1;
  std::string owner_;
  bool serverMissing_ = false;
  // Notify calls sent whose answer has not come.
  std::size_t unanswered_ = 0;
  bool failureLogged_ = false;
  bool capabilitiesKnown_ = false;
  ServerCapabilities capabilities_;
  std::string capabilitiesServer_;
  Ref<Data> icon_;
  VariantHandle image_;
  // Cancelled when the service ends, so that no answer reaches it after.
  ObjectHandle<GCancellable> pending_;
  guint subscription_ = 0;
  guint watch_ = 0;
};

}  // namespace platform::lnx
