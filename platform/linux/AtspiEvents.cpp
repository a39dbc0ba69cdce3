#include "platform/linux/AtspiEvents.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/AXNames.h"
#include "platform/linux/AtspiReplies.h"
#include "platform/linux/AtspiRoles.h"

namespace platform::lnx {

namespace {

constexpr const char* kWindowEvents = "org.a11y.atspi.Event.Window";
constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";

// Ties a notification to an event type the registry is asked for and to the signal in which that
// event arrives.
struct Need {
  const char* notification;
  const char* eventType;
  const char* interface;
  const char* member;
};

constexpr Need kNeeds[] = {
    {kAXWindowCreatedNotification, "window:create", kWindowEvents, "Create"},
    {kAXWindowCreatedNotification, "object:state-changed:showing", kObjectEvents, "StateChanged"},
    {kAXValueChangedNotification, "object:property-change:accessible-value", kObjectEvents, "PropertyChange"},
    {kAXValueChangedNotification, "object:property-change:accessible-name", kObjectEvents, "PropertyChange"},
    {kAXValueChangedNotification, "object:text-changed", kObjectEvents, "TextChanged"},
    {kAXUIElementDestroyedNotification, "window:destroy", kWindowEvents, "Destroy"},
    {kAXUIElementDestroyedNotification, "object:state-changed:defunct", kObjectEvents, "StateChanged"},
    {kAXUIElementDestroyedNotification, "object:state-changed:showing", kObjectEvents, "StateChanged"},
    {kAXResizedNotification, "object:bounds-changed", kObjectEvents, "BoundsChanged"},
    {kAXLayoutChangedNotification, "object:children-changed", kObjectEvents, "ChildrenChanged"},
    {kAXLayoutChangedNotification, "object:state-changed:showing", kObjectEvents, "StateChanged"},
    {kAXLayoutChangedNotification, "object:bounds-changed", kObjectEvents, "BoundsChanged"},
    {kAXTitleChangedNotification, "object:property-change:accessible-name", kObjectEvents, "PropertyChange"},
    {kAXSelectedChildrenChangedNotification, "object:selection-changed", kObjectEvents, "SelectionChanged"},
    {kAXSelectedChildrenChangedNotification, "object:state-changed:selected", kObjectEvents, "StateChanged"},
    {kAXFocusedUIElementChangedNotification, "object:state-changed:focused", kObjectEvents, "StateChanged"},
    {kAXRowExpandedNotification, "object:state-changed:expanded", kObjectEvents, "StateChanged"},
    {kAXRowCollapsedNotification, "object:state-changed:expanded", kObjectEvents, "StateChanged"},
    {kAXMenuOpenedNotification, "object:state-changed:showing", kObjectEvents, "StateChanged"},
    {kAXMenuClosedNotification, "object:state-changed:showing", kObjectEvents, "StateChanged"},
};

}  // namespace

// Compares the characters, not the pointers, so that equal names from different places make the
// same key.
bool AtspiEvents::SignalKey::operator<(const SignalKey& other) const {
  int byInterface = std::strcmp(interface, other.interface);
  return byInterface != 0 ? byInterface < 0 : std::strcmp(member, other.member) < 0;
}

AtspiEvents::AtspiEvents(AtspiRemote& remote, GMainRunLoop& runLoop, Deliver deliver)
    : remote_(remote),
      runLoop_(runLoop),
      deliver_(deliver),
      layout_(remote, runLoop, deliver),
      intake_(remote.bus().connection(), remote.bus().registryName(), remote.table().shared_from_this(),
              remote.cache(), [this](const BusEvent& event) { platform::dispatch([&] { translate(event); }); }),
      cancellable_(g_cancellable_new()) {}

AtspiEvents::~AtspiEvents() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
}

const std::vector<std::string>& AtspiEvents::notifications() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = {kAXWindowCreatedNotification, kAXUIElementDestroyedNotification,
                                    kAXResizedNotification, kAXLayoutChangedNotification};
    all.insert(all.end(), std::begin(kAXElementChangeNotifications), std::end(kAXElementChangeNotifications));
    return all;
  }();
  return names;
}

bool AtspiEvents::knows(const std::string& notification) {
  return std::find(notifications().begin(), notifications().end(), notification) != notifications().end();
}

AXError AtspiEvents::listen(const std::string& notification, const std::string& busName) {
  bool registeredNow = false;
  for (const Need& need : kNeeds) {
    if (notification != need.notification) continue;
    if (taken_.insert({need.interface, need.member}).second) intake_.take(need.interface, need.member);
    if (registered_.count(need.eventType)) continue;
    VariantHandle reply;
    AXError error =
        remote_.bus().call(remote_.bus().registryName(), kRegistryPath, "org.a11y.atspi.Registry", "RegisterEvent",
                           g_variant_new("(s@ass)", need.eventType, g_variant_new_strv(nullptr, 0), ""), "()",
                           remote_.timeoutMs(nullptr), &reply);
    if (error) return error;  // what did register is ended by the next keepOnly()
    registered_.insert(need.eventType);
    registeredNow = true;
  }
  // The registry tells applications of a new listener before it answers, and the bus keeps
  // that order: one round trip to the application means it has heard.
  if (registeredNow && !busName.empty()) {
    VariantHandle reply;
    remote_.bus().call(busName, "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, "()", remote_.timeoutMsOf(busName),
                       &reply);
  }
  return kAXErrorSuccess;
}

void AtspiEvents::keepOnly(const std::vector<std::string>& needed) {
  std::set<std::string> types;
  std::set<SignalKey> keys;
  for (const Need& need : kNeeds) {
    if (std::find(needed.begin(), needed.end(), need.notification) == needed.end()) continue;
    types.insert(need.eventType);
    keys.insert({need.interface, need.member});
  }
  for (auto type = registered_.begin(); type != registered_.end();) {
    if (types.count(*type)) {
      ++type;
      continue;
    }
    VariantHandle reply;
    remote_.bus().call(remote_.bus().registryName(), kRegistryPath, "org.a11y.atspi.Registry", "DeregisterEvent",
                       g_variant_new("(s)", type->c_str()), "()", remote_.timeoutMs(nullptr), &reply);
    type = registered_.erase(type);
  }
  for (auto key = taken_.begin(); key != taken_.end();) {
    if (keys.count(*key)) {
      ++key;
      continue;
    }
    intake_.stopTaking(key->interface, key->member);
    key = taken_.erase(key);
  }
}

void AtspiEvents::translate(const BusEvent& event) {
  const std::string& sender = event.sender;
  const std::string& path = event.path;
  const std::string& member = event.member;
  const std::string& detail = event.detail;
  const std::int32_t detail1 = event.detail1;
  if (member == kDesktopChanged) {
    if (detail == "add") applicationAdded(event.childBusName);
    if (detail == "remove") applicationRemoved(event.childBusName);
    return;
  }
  toldToApplication(event);
  if (member == "ChildrenChanged") {
    layout_.changed(sender, path);
    // GTK 4 names the application itself as the top-level it adds: its top-levels are looked
    // at as when it came.
    if (path == kRootPath && detail == "add" && event.child == kRootPath) applicationAdded(sender);
    return;
  }
  if (member == "window:Create") return windowShown(sender, path);
  // Nor does it always add a dialog it shows: the dialog becomes active (its showing is told false).
  if (member == "StateChanged" && detail == "active" && detail1 == 1) return topLevelShowing(sender, path, true);
  if (member == "StateChanged" && detail == "showing") {
    layout_.changed(sender, path);
    return topLevelShowing(sender, path, detail1 == 1);
  }
  if (member == "BoundsChanged" && event.height) layout_.resized(sender, path, *event.height);
  if (member == "window:Destroy" || (member == "StateChanged" && detail == "defunct" && detail1 == 1)) {
    for (AtspiElement* element : remote_.table().untoldEnds(sender, path)) destroyed(element);
    return;
  }
  AtspiElement* element = remote_.table().find(sender, path);
  if (!element) return;  // nobody holds it, so nobody is subscribed to it
  if (member == "TextChanged" || (member == "PropertyChange" && detail == "accessible-value"))
    valueChanged(element);
  else if (member == "PropertyChange" && detail == "accessible-name" && isLabel(element))
    valueChanged(element);
  else if (member == "BoundsChanged")
    deliver_(element, kAXResizedNotification, element);
}

void AtspiEvents::applicationAdded(const std::string& busName) {
  // Asked without waiting: the application answers once its main loop runs, and by then
  // the windows it showed before are there.
  struct Asked {
    AtspiEvents* events;
    std::string busName;
  };
  g_dbus_connection_call(
      remote_.bus().connection(), busName.c_str(), kRootPath, kAccessibleInterface, "GetChildren", nullptr,
      G_VARIANT_TYPE("(a(so))"), G_DBUS_CALL_FLAGS_NO_AUTO_START, remote_.timeoutMs(nullptr), cancellable_,
      [](GObject* connection, GAsyncResult* result, gpointer data) {
        // Takes ownership first, so that the request's data is freed on the early return too.
        std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
        ErrorHandle error;
        VariantHandle reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, error.out()));
        if (!reply) return;  // cancelled (the service is gone) or the application is gone
        platform::dispatch([&] {
          VariantHandle list(g_variant_get_child_value(reply.get(), 0));
          for (gsize i = 0, n = g_variant_n_children(list.get()); i < n; ++i) {
            const gchar* path = nullptr;
            g_variant_get_child(list.get(), i, "(&s&o)", nullptr, &path);
            // Children that are not windows are sorted out there by role, and nothing is told when
            // nobody holds the application.
            asked->events->windowShown(asked->busName, path);
          }
        });
      },
      new Asked{this, busName});
}

// The list includes handles already gone, so an end that a read discovered but no event announced
// is told now.
void AtspiEvents::applicationRemoved(const std::string& busName) {
  std::vector<Ref<AtspiElement>> elements;
  // References are taken to the whole list before anything is delivered, since a receiver may
  // release handles and so destroy ones still to come.
  for (AtspiElement* element : remote_.table().elementsOf(busName))
    elements.push_back(Ref<AtspiElement>::retain(element));
  for (const Ref<AtspiElement>& element : elements) destroyed(element.get());
  remote_.forgetApplication(busName);
}

void AtspiEvents::windowShown(const std::string& busName, const std::string& path) {
  // Only an application someone holds can have subscriptions. A window whose end has come
  // already is not read: it is gone, and a read would leave records of it behind.
  AtspiElement* application = remote_.table().find(busName, kRootPath);
  if (!application || intake_.endIsComing(busName, path)) return;
  Ref<AtspiElement> holdApplication = Ref<AtspiElement>::retain(application);
  Ref<AtspiElement> window = remote_.table().copyElement(busName, path);
  Role role = Role::kInvalid;
  if (window->creationDelivered || remote_.role(window.get(), &role) || !isWindowRole(role)) return;
  window->creationDelivered = true;
  deliver_(application, kAXWindowCreatedNotification, window.get());
}

void AtspiEvents::topLevelShowing(const std::string& busName, const std::string& path, bool showing) {
  if (!showing) {
    // Only a top-level announced as shown has subscriptions to its end.
    for (AtspiElement* element : remote_.table().untoldEnds(busName, path)) {
      if (!element->creationDelivered || element->destructionDelivered) continue;
      element->creationDelivered = false;
      deliver_(element, kAXUIElementDestroyedNotification, element);
    }
    return;
  }
  AtspiElement* application = remote_.table().find(busName, kRootPath);
  if (!application || intake_.endIsComing(busName, path)) return;
  Ref<AtspiElement> holdApplication = Ref<AtspiElement>::retain(application);
  Ref<AtspiElement> element = remote_.table().copyElement(busName, path);
  if (element->creationDelivered) return;
  Ref<AtspiElement> parent;
  if (remote_.parent(element.get(), &parent) || parent.get() != application) return;
  element->creationDelivered = true;
  deliver_(application, kAXWindowCreatedNotification, element.get());
}

void AtspiEvents::destroyed(AtspiElement* element) {
  // Keeps the handle alive through the delivery, in which a receiver may drop the last other
  // reference.
  Ref<AtspiElement> held = Ref<AtspiElement>::retain(element);
  // Done before the delivery, so that a lookup of the same path from within it gets a new handle,
  // not this one.
  if (!element->isGone()) remote_.table().markGone(element);
  if (element->destructionDelivered) return;
  element->destructionDelivered = true;
  deliver_(element, kAXUIElementDestroyedNotification, element);
}

// The first change starts the timer and later ones neither add an entry nor extend it: changes at
// 0, 3 and 5 milliseconds give one notification at about 20. A steady stream is thus still told at
// intervals and is not held back until it stops.
void AtspiEvents::valueChanged(AtspiElement* element) {
  for (const Ref<AtspiElement>& pending : pendingValues_)
    if (pending.get() == element) return;
  pendingValues_.push_back(Ref<AtspiElement>::retain(element));
  runLoop_.addTimer(kCoalescingSeconds, [this, element, alive = std::weak_ptr<int>(lifetime_)] {
    // Must come before any use of a member: the timer is not cancelled with this object, and the
    // expired pointer is how it learns that the object is gone.
    if (alive.expired()) return;
    auto found = std::find_if(pendingValues_.begin(), pendingValues_.end(),
                              [&](const Ref<AtspiElement>& pending) { return pending.get() == element; });
    if (found == pendingValues_.end()) return;
    // Taken off the list before the delivery, so that a change made during it starts a timer of
    // its own. The moved reference keeps the element alive meanwhile.
    Ref<AtspiElement> changed = std::move(*found);
    pendingValues_.erase(found);
    // An element that ended while the timer ran gets no value change after its destruction.
    if (!changed->isGone()) deliver_(changed.get(), kAXValueChangedNotification, changed.get());
  });
}

bool AtspiEvents::isLabel(AtspiElement* element) {
  Role role = Role::kInvalid;
  return !remote_.role(element, &role) && isStaticTextRole(role);
}

}  // namespace platform::lnx
