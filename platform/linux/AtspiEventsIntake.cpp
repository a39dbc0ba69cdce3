#include "platform/linux/AtspiEventsIntake.h"

#include <cstring>

#include "platform/linux/AtspiReplies.h"

namespace platform::lnx {

namespace {

constexpr const char* kWindowEvents = "org.a11y.atspi.Event.Window";
constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
// Events taken in one turn of the main loop, so that its timers are not kept waiting by a flood.
constexpr int kEventsPerTurn = 64;

std::string qualified(const char* interface, const char* member) {
  // Both event interfaces share member names only where they mean different things.
  return std::strcmp(interface, kWindowEvents) == 0 ? std::string("window:") + member : member;
}

// The states and properties the translation makes something of; of the others, none is wanted.
bool isTranslated(const std::string& member, const std::string& detail, std::int32_t detail1) {
  if (member == "StateChanged")
    return detail == "showing" || (detail1 == 1 && (detail == "active" || detail == "defunct"));
  if (member == "PropertyChange") return detail == "accessible-value" || detail == "accessible-name";
  return true;
}

// Whether the event tells of a change of the element itself only: then it is wanted only if the
// element is held. The others may tell of a window nobody holds yet (its coming, its end, a
// change below a watched window).
bool isOfTheElementOnly(const std::string& member) { return member == "TextChanged" || member == "PropertyChange"; }

bool isEnd(const BusEvent& event) {
  return event.member == "window:Destroy" || (event.member == "StateChanged" && event.detail == "defunct");
}

std::string keyOf(const std::string& busName, const std::string& path) { return busName + '\n' + path; }

void childIn(GVariant* body, BusEvent* event) {
  VariantHandle child = eventDataIn(body);
  if (!child || !g_variant_is_of_type(child.get(), G_VARIANT_TYPE("(so)"))) return;
  const gchar* busName = nullptr;
  const gchar* path = nullptr;
  g_variant_get(child.get(), "(&s&o)", &busName, &path);
  event->childBusName = busName;
  event->child = path;
}

std::optional<std::int32_t> heightIn(GVariant* body) {
  VariantHandle bounds = eventDataIn(body);
  if (!bounds || !g_variant_is_of_type(bounds.get(), G_VARIANT_TYPE("(iiii)"))) return std::nullopt;
  std::int32_t height = 0;
  g_variant_get(bounds.get(), "(iiii)", nullptr, nullptr, nullptr, &height);
  return height;
}

}  // namespace

AtspiEventsIntake::AtspiEventsIntake(GDBusConnection* connection, std::string registryName,
                                     std::shared_ptr<ElementTable> table, AtspiCache* cache, Take take)
    : connection_(connection), cache_(cache), take_(std::move(take)) {
  shared_->registryName = std::move(registryName);
  shared_->table = std::move(table);
  if (cache_) shared_->cache = cache_->feed();
  shared_->intake = this;
  filter_ = g_dbus_connection_add_filter(connection_, filter, new std::shared_ptr<Shared>(shared_),
                                         [](gpointer shared) { delete static_cast<std::shared_ptr<Shared>*>(shared); });
  // Launches and exits are always followed: they are how applications come and go.
  matchRule("AddMatch", desktopRule());
}

AtspiEventsIntake::~AtspiEventsIntake() {
  shared_->intake = nullptr;
  g_dbus_connection_remove_filter(connection_, filter_);
  matchRule("RemoveMatch", desktopRule());
  std::set<std::string> members;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    members.swap(shared_->members);
  }
  for (const std::string& member : members) {
    bool isWindow = member.rfind("window:", 0) == 0;
    match("RemoveMatch", isWindow ? kWindowEvents : kObjectEvents,
          isWindow ? member.c_str() + std::strlen("window:") : member.c_str());
  }
}

void AtspiEventsIntake::take(const char* interface, const char* member) {
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (!shared_->members.insert(qualified(interface, member)).second) return;
  }
  match("AddMatch", interface, member);
}

void AtspiEventsIntake::stopTaking(const char* interface, const char* member) {
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (!shared_->members.erase(qualified(interface, member))) return;
  }
  match("RemoveMatch", interface, member);
}

bool AtspiEventsIntake::endIsComing(const std::string& busName, const std::string& path) {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->ends.count(keyOf(busName, path)) != 0;
}

void AtspiEventsIntake::match(const char* method, const char* interface, const char* member) {
  matchRule(method, std::string("type='signal',interface='") + interface + "',member='" + member + "'");
}

std::string AtspiEventsIntake::desktopRule() const {
  return "type='signal',sender='" + shared_->registryName + "',interface='" + kObjectEvents +
         "',member='ChildrenChanged',path='" + kRootPath + "'";
}

void AtspiEventsIntake::matchRule(const char* method, const std::string& rule) {
  // Sent before any later request on the connection, so the bus applies it first (the
  // registrations that follow count on it); not waited for.
  g_dbus_connection_call(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                         g_variant_new("(s)", rule.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                         nullptr);
}

GDBusMessage* AtspiEventsIntake::filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
  if (!incoming) return message;
  const std::shared_ptr<Shared>& shared = *static_cast<std::shared_ptr<Shared>*>(data);
  FloodRelease::arrived(shared->flood);
  if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) return message;
  // The order the cache's exactness rests on is kept here. GDBus runs this filter on each
  // message in the order it arrived and hands none to the main thread before the filter
  // returns, and an application sends the events of a change before it answers a later
  // request: so the cache has queued what an event changes before the main thread sees any
  // answer sent after it, and a read applies what is queued before it answers.
  const bool cacheFed = shared->cache && shared->cache->take(message);
  std::optional<BusEvent> event = wantedEvent(*shared, message);
  if (!event && !cacheFed) return message;
  std::lock_guard<std::mutex> hold(shared->lock);
  if (event && isEnd(*event)) ++shared->ends[keyOf(event->sender, event->path)];
  if (event) shared->arrived.push_back(std::move(*event));
  if (!shared->due) {
    shared->due = true;
    turnSoon(shared);
  }
  return message;
}

std::optional<BusEvent> AtspiEventsIntake::wantedEvent(Shared& shared, GDBusMessage* message) {
  const char* interface = g_dbus_message_get_interface(message);
  const char* member = g_dbus_message_get_member(message);
  const char* sender = g_dbus_message_get_sender(message);
  const char* path = g_dbus_message_get_path(message);
  if (!interface || !member || !sender || !path) return std::nullopt;
  if (std::strcmp(interface, kWindowEvents) != 0 && std::strcmp(interface, kObjectEvents) != 0) return std::nullopt;
  BusEvent event;
  event.sender = sender;
  event.path = path;
  event.member = qualified(interface, member);
  GVariant* body = g_dbus_message_get_body(message);
  if (!eventDetailIn(body, &event.detail, &event.detail1)) return std::nullopt;
  // The desktop's own: an application that came or went.
  if (shared.registryName == sender) {
    if (event.member != "ChildrenChanged" || std::strcmp(path, kRootPath) != 0) return std::nullopt;
    event.member = kDesktopChanged;
    childIn(body, &event);
    return event.childBusName.empty() ? std::nullopt : std::optional<BusEvent>(std::move(event));
  }
  if (!isTranslated(event.member, event.detail, event.detail1)) return std::nullopt;
  {
    std::lock_guard<std::mutex> hold(shared.lock);
    if (!shared.members.count(event.member)) return std::nullopt;
  }
  if (!shared.table->holdsAny(event.sender)) return std::nullopt;
  if (isOfTheElementOnly(event.member) && !shared.table->holds(event.sender, event.path)) return std::nullopt;
  if (event.member == "ChildrenChanged") childIn(body, &event);
  if (event.member == "BoundsChanged") event.height = heightIn(body);
  return event;
}

void AtspiEventsIntake::turnSoon(const std::shared_ptr<Shared>& shared) {
  // At the priority the bus's own signal subscriptions are handed over with.
  GSource* idle = g_idle_source_new();
  g_source_set_priority(idle, G_PRIORITY_DEFAULT);
  g_source_set_callback(idle, turn, new std::shared_ptr<Shared>(shared),
                        [](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); });
  g_source_attach(idle, nullptr);
  g_source_unref(idle);
}

gboolean AtspiEventsIntake::turn(gpointer data) {
  const std::shared_ptr<Shared> shared = *static_cast<std::shared_ptr<Shared>*>(data);
  AtspiEventsIntake* intake = shared->intake;
  if (!intake) return G_SOURCE_REMOVE;
  bool ended = false;
  if (intake->taking_.empty()) {
    std::lock_guard<std::mutex> hold(shared->lock);
    ended = shared->arrived.empty();
    if (ended) shared->due = false;
    intake->taking_.assign(std::make_move_iterator(shared->arrived.begin()),
                           std::make_move_iterator(shared->arrived.end()));
    std::vector<BusEvent>().swap(shared->arrived);
  }
  // What the cache was fed before a turn ends is applied by it, what comes after by the next:
  // the filter feeds the cache before it looks whether a turn is due.
  if (intake->cache_) intake->cache_->drain();
  if (ended) return G_SOURCE_REMOVE;
  // Taken in the order they arrived; taking one may end the intake.
  for (int taken = 0; taken < kEventsPerTurn && shared->intake && !intake->taking_.empty(); ++taken) {
    BusEvent event = std::move(intake->taking_.front());
    intake->taking_.pop_front();
    if (isEnd(event)) {
      std::lock_guard<std::mutex> hold(shared->lock);
      auto end = shared->ends.find(keyOf(event.sender, event.path));
      if (--end->second == 0) shared->ends.erase(end);
    }
    intake->take_(event);
  }
  return shared->intake ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace platform::lnx
