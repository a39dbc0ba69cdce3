#include "platform/linux/LinuxNotifications.h"

#include <algorithm>
#include <optional>

#include "platform/Log.h"
#include "platform/base/NotificationText.h"
#include "platform/linux/FolderShowing.h"
#include "platform/linux/LinuxWords.h"
#include "platform/linux/NotificationImage.h"
#include "platform/linux/NotificationWords.h"

namespace platform::lnx {

namespace {

constexpr const char* kServerName = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";
constexpr const char* kApplicationName = "Tarnwick";
// Long enough for a server that is started for the call; a hung server costs this once.
constexpr int kCallTimeoutMs = 3000;
// How long a notification's answer is waited for, without blocking anything meanwhile.
constexpr int kNotifyTimeoutMs = 25000;
// A transfer's: its next waits for it, and an end not answered by then is kept for another server.
constexpr int kTransferNotifyTimeoutMs = 3000;
// The desktop entry that names Tarnwick to the server (its file without ".desktop").
constexpr const char* kDesktopEntry = "tarnwick";

// The server's urgencies.
constexpr guchar kLow = 0, kNormal = 1, kCritical = 2;

std::string markupOf(std::string_view text) {
  CharsHandle escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
  return escaped.get();
}

}  // namespace

// What the server answered, with who answered, so that its identifiers are known to be its own.
std::optional<LinuxNotifications::Reply> LinuxNotifications::replyOf(GDBusMessage* reply, const char* method,
                                                                     const char* replyType, GError** error) {
  if (!reply || g_dbus_message_to_gerror(reply, error)) return std::nullopt;
  GVariant* body = g_dbus_message_get_body(reply);
  if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE(replyType))) {
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "%s answered with the wrong type", method);
    return std::nullopt;
  }
  const char* sender = g_dbus_message_get_sender(reply);
  return Reply{VariantHandle(g_variant_ref(body)), sender ? sender : ""};
}

namespace {

std::string textOf(const String* text) { return text ? text->text() : std::string(); }

// A transfer's progress is low, its end normal; anything else goes by its priority.
guchar urgencyOf(const GrowlNotification& notification) {
  if (notification.transfer.key) return notification.transfer.stage == Transfer::Stage::Running ? kLow : kNormal;
  return notification.priority < 0 ? kLow : notification.priority > 0 ? kCritical : kNormal;
}

const char* categoryOf(Transfer::Stage stage) {
  switch (stage) {
    case Transfer::Stage::Running:
      return "transfer";
    case Transfer::Stage::Done:
      return "transfer.complete";
    case Transfer::Stage::Failed:
      return "transfer.error";
  }
  return "transfer";
}

// Its progress is transient, kept in no server's history; its end is resident where the server
// keeps notifications until the user removes them.
void addTransferHints(const Transfer& transfer, const ServerCapabilities& capabilities, GVariantBuilder& hints) {
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(categoryOf(transfer.stage)));
  if (transfer.stage == Transfer::Stage::Running) {
    g_variant_builder_add(&hints, "{sv}", "transient", g_variant_new_boolean(TRUE));
    if (transfer.percent >= 0) g_variant_builder_add(&hints, "{sv}", "value", g_variant_new_int32(transfer.percent));
  } else if (capabilities.persistence) {
    g_variant_builder_add(&hints, "{sv}", "resident", g_variant_new_boolean(TRUE));
  }
}

void addNames(const Object* names, std::set<std::string, std::less<>>& into) {
  if (const Array* list = as<Array>(names))
    for (const Ref<Object>& name : list->items())
      if (const String* text = as<String>(name.get())) into.insert(text->text());
}

}  // namespace

LinuxNotifications::LinuxNotifications(GDBusConnection* connection, ActivationTokens* tokens)
    : connection_(connection), tokens_(tokens), pending_(g_cancellable_new()) {
  subscription_ = g_dbus_connection_signal_subscribe(
      connection_, nullptr, kServerName, nullptr, kServerPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* member, GVariant* parameters,
         gpointer self) { static_cast<LinuxNotifications*>(self)->signalled(sender, member, parameters); },
      this, nullptr);
  watch_ = g_bus_watch_name_on_connection(
      connection_, kServerName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
        static_cast<LinuxNotifications*>(self)->ownerChanged(owner);
      },
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<LinuxNotifications*>(self)->ownerChanged(""); },
      this, nullptr);
}

LinuxNotifications::~LinuxNotifications() {
  g_cancellable_cancel(pending_.get());
  g_bus_unwatch_name(watch_);
  g_dbus_connection_signal_unsubscribe(connection_, subscription_);
}

void LinuxNotifications::registerApplication(const Dictionary& registration) {
  // A new registration replaces the earlier names.
  enabled_.clear();
  // As with the registration's own rule: without defaults, every name is on.
  const Object* defaults = registration.get("DefaultNotifications");
  addNames(defaults ? defaults : registration.get("AllNotifications"), enabled_);
}

std::uint32_t LinuxNotifications::post(const GrowlNotification& notification) {
  if (serverMissing_ || !enabled_.contains(textOf(notification.notificationName.get()))) return 0;
  ErrorHandle error;
  if (!capabilitiesKnown_ && !fetchCapabilities(error.out())) {
    bool unanswered = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    failed(error.get());
    // A server that does not answer is asked once: until another comes, it does nothing more
    // than show notifications.
    if (!unanswered) return 0;
    capabilitiesKnown_ = true;
    capabilities_ = {};
  }
  // As many answers wait at most as contexts are kept: past them, the server is taken not to
  // answer, and nothing is posted until it answers again.
  if (unanswered_ >= kMostClickContexts) {
    g_set_error(error.out(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "the server does not answer");
    failed(error.get());
    return 0;
  }
  std::uint32_t identifier = nextIdentifier_++;
  posted_.push_back({"", 0, identifier, notification.transfer.destination});
  if (posted_.size() > kMostClickContexts) posted_.pop_front();
  if (notification.transfer.key)
    postTransfer(identifier, notification);
  else
    sendNotify(identifier, notification, 0);
  return identifier;
}

void LinuxNotifications::postTransfer(std::uint32_t identifier, const GrowlNotification& notification) {
  TransferShown& shown = transfers_[notification.transfer.key];
  if (shown.awaiting) {
    // A progress never sent is stale once a newer one comes.
    if (shown.queued) {
      forgetPosted(shown.queued->first);
      closed(shown.queued->first);
    }
    shown.queued.emplace(identifier, notification);
    return;
  }
  shown.awaiting = true;
  sendNotify(identifier, notification, shown.serverIdentifier);
  // A transfer whose end never came is forgotten past the contexts kept.
  if (transfers_.size() > kMostClickContexts) transfers_.erase(transfers_.begin());
}

// Sent without waiting: a server that never answers costs nothing. Its identifier is kept
// when its answer comes; a notification it refused goes as one closed, a transfer's end as
// one not shown.
void LinuxNotifications::sendNotify(std::uint32_t identifier, const GrowlNotification& notification,
                                    std::uint32_t replaces) {
  struct Sent {
    LinuxNotifications* service;
    std::uint32_t identifier;
    GrowlNotification notification;
  };
  ObjectHandle<GDBusMessage> message(g_dbus_message_new_method_call(kServerName, kServerPath, kServerName, "Notify"));
  g_dbus_message_set_body(message.get(), notifyParameters(notification, replaces));
  ++unanswered_;
  g_dbus_connection_send_message_with_reply(
      connection_, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE,
      notification.transfer.key ? kTransferNotifyTimeoutMs : kNotifyTimeoutMs, nullptr, pending_.get(),
      [](GObject* connection, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Sent> sent(static_cast<Sent*>(data));
        ErrorHandle error;
        ObjectHandle<GDBusMessage> reply(
            g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(connection), result, error.out()));
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        // A call that got no answer at all keeps its error.
        std::optional<Reply> answer = reply ? replyOf(reply.get(), "Notify", "(u)", error.out()) : std::nullopt;
        sent->service->answered(sent->identifier, sent->notification, answer ? &*answer : nullptr, error.get());
      },
      new Sent{this, identifier, notification});
}

void LinuxNotifications::answered(std::uint32_t identifier, const GrowlNotification& notification, Reply* reply,
                                  const GError* error) {
  --unanswered_;
  const Transfer& transfer = notification.transfer;
  if (!reply) {
    failed(error);
    forgetPosted(identifier);
    if (transfer.key && transfer.stage != Transfer::Stage::Running)
      notShown(identifier, notification);
    else
      closed(identifier);
    if (transfer.key) transferAnswered(transfer, 0);
    return;
  }
  // Another server answered than the one asked for its capabilities: ask again next time.
  if (reply->sender != capabilitiesServer_) capabilitiesKnown_ = false;
  failureLogged_ = false;
  std::uint32_t serverIdentifier = notificationIdentifierIn(reply->body.get());
  // What this one replaced on the server is gone: a click there is one on this one.
  while (Posted* replaced = postedAs(reply->sender, serverIdentifier)) {
    std::uint32_t gone = replaced->identifier;
    forgetPosted(gone);
    closed(gone);
  }
  auto found = std::find_if(posted_.begin(), posted_.end(),
                            [&](const Posted& posted) { return posted.identifier == identifier; });
  if (found != posted_.end()) {
    found->serverIdentifier = serverIdentifier;
    found->server = std::move(reply->sender);
  }
  if (transfer.key) transferAnswered(transfer, serverIdentifier);
}

void LinuxNotifications::transferAnswered(const Transfer& transfer, std::uint32_t serverIdentifier) {
  auto shown = transfers_.find(transfer.key);
  if (shown == transfers_.end()) return;
  shown->second.awaiting = false;
  if (serverIdentifier) shown->second.serverIdentifier = serverIdentifier;
  if (!shown->second.queued) {
    if (transfer.stage != Transfer::Stage::Running) transfers_.erase(shown);
    return;
  }
  auto [identifier, next] = std::move(*shown->second.queued);
  shown->second.queued.reset();
  shown->second.awaiting = true;
  sendNotify(identifier, next, shown->second.serverIdentifier);
}

bool LinuxNotifications::fetchCapabilities(GError** error) {
  ObjectHandle<GDBusMessage> message(
      g_dbus_message_new_method_call(kServerName, kServerPath, kServerName, "GetCapabilities"));
  ObjectHandle<GDBusMessage> answer(g_dbus_connection_send_message_with_reply_sync(
      connection_, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, error));
  std::optional<Reply> reply = replyOf(answer.get(), "GetCapabilities", "(as)", error);
  if (!reply) return false;
  capabilities_ = capabilitiesIn(reply->body.get());
  capabilitiesServer_ = std::move(reply->sender);
  capabilitiesKnown_ = true;
  return true;
}

GVariant* LinuxNotifications::notifyParameters(const GrowlNotification& notification, std::uint32_t replaces) {
  const Transfer& transfer = notification.transfer;
  std::string body = desktopWords(textOf(notification.description.get()));
  // Two transfers at once are told apart by their own headings.
  if (!transfer.heading.empty()) body = body.empty() ? transfer.heading : transfer.heading + "\n" + body;
  // Bounded as it is sent: escaped, a text of quotes is six times as long.
  if (capabilities_.bodyMarkup) body = spelledNotificationBody(body, markupOf);
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE_STRING_ARRAY);
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", translated(kShowActionLabel).c_str());
  if (capabilities_.actions && transfer.key && !transfer.destination.empty()) {
    g_variant_builder_add(&actions, "s", kOpenFolderAction);
    g_variant_builder_add(&actions, "s", translated(kOpenFolderActionLabel).c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(urgencyOf(notification)));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));
  if (transfer.key) addTransferHints(transfer, capabilities_, hints);
  if (const Data* icon = notification.iconData.get()) {
    // Every notification carries the same icon: it is decoded once.
    if (!icon_ || !icon_->isEqual(*icon)) {
      icon_ = Ref<Data>::retain(const_cast<Data*>(icon));
      image_ = copyImageData(*icon);
    }
    if (image_) g_variant_builder_add(&hints, "{sv}", "image-data", image_.get());
  }
  return g_variant_new("(susssasa{sv}i)", kApplicationName, replaces, "",
                       desktopWords(textOf(notification.title.get())).c_str(), body.c_str(), &actions, &hints,
                       notification.isSticky ? 0 : -1);
}

void LinuxNotifications::forgetPosted(std::uint32_t identifier) {
  std::erase_if(posted_, [&](const Posted& posted) { return posted.identifier == identifier; });
}

void LinuxNotifications::failed(const GError* error) {
  bool noServer = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
  // Until a server appears, nothing more is tried.
  if (noServer) serverMissing_ = true;
  if (failureLogged_) return;
  failureLogged_ = true;
  if (noServer)
    NSLog("No notification server (%s) runs: notifications are not shown", {kServerName});
  else
    NSLog("A notification could not be shown: %s", {error ? error->message : "no answer"});
}

LinuxNotifications::Posted* LinuxNotifications::postedAs(const std::string& server, std::uint32_t serverIdentifier) {
  auto found = std::find_if(posted_.begin(), posted_.end(), [&](const Posted& posted) {
    return posted.serverIdentifier == serverIdentifier && posted.server == server;
  });
  return found == posted_.end() ? nullptr : &*found;
}

void LinuxNotifications::forgetServer(const std::string& server) {
  // Those not answered yet end with their answer, which says the server went.
  if (server.empty()) return;
  std::erase_if(posted_, [&](const Posted& posted) {
    if (posted.server != server) return false;
    closed(posted.identifier);
    return true;
  });
}

void LinuxNotifications::ownerChanged(const char* owner) {
  if (owner_ == owner) return;
  forgetServer(owner_);
  owner_ = owner;
  capabilitiesKnown_ = false;
  // Another server holds none of the transfers' notifications.
  for (auto& [key, shown] : transfers_) shown.serverIdentifier = 0;
  if (owner_.empty()) return;
  serverMissing_ = false;
  failureLogged_ = false;
  ready();
}

void LinuxNotifications::signalled(const char* sender, const char* member, GVariant* parameters) {
  if (!sender || keptActivationToken(sender, member, parameters)) return;
  ServerSignal signal = serverSignalIn(member, parameters);
  if (signal.kind == ServerSignal::kNone) return;
  Posted* posted = postedAs(sender, signal.serverIdentifier);
  if (!posted) return;
  std::uint32_t identifier = posted->identifier;
  switch (signal.kind) {
    case ServerSignal::kClicked:
      return clicked(identifier);
    case ServerSignal::kOpenFolder:
      return showFolder(connection_, posted->destination, tokens_ ? tokens_->take() : std::string());
    case ServerSignal::kClosed:
      forgetPosted(identifier);
      return closed(identifier);
    case ServerSignal::kNone:
      return;
  }
}

bool LinuxNotifications::keptActivationToken(const char* sender, const char* member, GVariant* parameters) {
  std::optional<ActivationToken> token = activationTokenIn(member, parameters);
  if (!token) return false;
  if (tokens_ && postedAs(sender, token->serverIdentifier)) tokens_->keep(std::move(token->token));
  return true;
}

}  // namespace platform::lnx
