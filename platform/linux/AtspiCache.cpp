/*
 * Keeps a record of each application's elements on the main thread and corrects it from the bus's
 * signals. A signal enters through Feed::take() on the bus's thread, which queues what it changes.
 * The public reads call drain(), which takes the whole queue and has apply() edit or erase records
 * one change at a time. A reader takes a ticket before its request and stores the answer only
 * where entryIfCurrent() still returns the entry. Both threads look into the application and
 * element maps, so adding or erasing there needs the lock, while the main thread's own lookups do
 * not.
 */
#include "platform/linux/AtspiCache.h"

#include <cstdlib>
#include <cstring>

namespace platform::lnx {

namespace {
constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";

// The signals the filter must see: the bus delivers only what some match rule asks for. The
// rules are the bus's own, not subscriptions, which would hand each event to the main loop.
constexpr struct {
  const char* interface;
  const char* member;
} kCacheSignals[] = {
    {"org.a11y.atspi.Event.Object", "ChildrenChanged"}, {"org.a11y.atspi.Event.Object", "PropertyChange"},
    {"org.a11y.atspi.Event.Object", "StateChanged"},    {"org.a11y.atspi.Event.Object", "TextChanged"},
    {"org.a11y.atspi.Event.Window", "Destroy"},         {"org.a11y.atspi.Event.Window", "Create"},
    {"org.a11y.atspi.Cache", "AddAccessible"},          {"org.a11y.atspi.Cache", "RemoveAccessible"},
};
}  // namespace

std::unique_ptr<AtspiCache> AtspiCache::createUnlessOff(AtspiBus& bus) {
  const char* setting = std::getenv("TARNWICK_ACCESSIBILITY_CACHE");
  if (setting && std::strcmp(setting, "off") == 0) return nullptr;
  return std::make_unique<AtspiCache>(bus);
}

AtspiCache::AtspiCache(AtspiBus& bus) : bus_(bus) { shared_->registryName = bus_.registryName(); }

AtspiCache::~AtspiCache() {
  // The match rules belong to the connection of `bus_`, which outlives the cache, so they have to
  // be taken back one by one. A Feed still held by the filter shares ownership of the queue and
  // the records, so its lock stays valid after this.
  if (matching_) matchSignals("RemoveMatch");
  if (registrar_) g_dbus_connection_close_sync(registrar_.get(), nullptr, nullptr);
}

bool AtspiCache::Feed::take(GDBusMessage* signal) const {
  std::vector<CacheChange> changes;
  // Parsed before the lock is taken, so the main thread does not wait for it. `registryName` is
  // set in the constructor, before a Feed can exist, and so is read without the lock.
  if (!changesOf(signal, shared_->registryName, &changes)) return false;
  std::lock_guard<std::mutex> hold(shared_->lock);
  for (CacheChange& change : changes)
    if (isKept(*shared_, change)) queue(*shared_, std::move(change));
  // True also when this signal added nothing but earlier changes still wait.
  if (shared_->changes.empty()) return false;
  shared_->waiting.store(true, std::memory_order_release);
  return true;
}

bool AtspiCache::isKept(const Shared& shared, const CacheChange& change) {
  auto application = shared.applications.find(change.busName);
  if (application == shared.applications.end()) return false;
  // An application being prepared takes every event: the answer that prepares it holds
  // elements it has no records of yet, which events that come after that answer change.
  const Application& known = application->second;
  return change.kind == CacheChange::kApplicationGone || !known.prepared || known.elements.count(change.path);
}

void AtspiCache::queue(Shared& shared, CacheChange change) {
  if (change.kind != CacheChange::kFields) {
    // Later field changes must land behind this one. With A's name change at index 0 and then A's
    // removal at 1, a further change of A goes to index 2 instead of merging into 0.
    shared.waitingFields.clear();
    shared.changes.push_back(std::move(change));
    return;
  }
  // The size before the push is the index the change will take. A second change of the same
  // element finds that index and merges there, so the queue does not grow.
  auto [waiting, first] = shared.waitingFields.try_emplace(change.busName + '\n' + change.path, shared.changes.size());
  if (first)
    shared.changes.push_back(std::move(change));
  else
    merge(shared.changes[waiting->second], change);
}

// What succeeded is kept after a failure: a later call reuses the match rules and the connection,
// and repeats only the registrations, from the first type on.
bool AtspiCache::listen() {
  if (listening_) return true;
  if (!matching_) {
    matchSignals("AddMatch");
    matching_ = true;
  }
  if (!registrar_) {
    registrar_.reset(g_dbus_connection_new_for_address_sync(bus_.address().c_str(), kBusConnectionFlags, nullptr,
                                                            nullptr, nullptr));
    if (!registrar_) return false;
    g_dbus_connection_set_exit_on_close(registrar_.get(), FALSE);
  }
  for (const char* type : kCacheEventTypes) {
    ErrorHandle error;
    GVariant* parameters = g_variant_new("(s@ass)", type, g_variant_new_strv(nullptr, 0), "");
    // Counted before the call, which consumes the floating `parameters`.
    bus_.counted(kRegistryPath, "org.a11y.atspi.Registry", parameters);
    VariantHandle reply(g_dbus_connection_call_sync(registrar_.get(), bus_.registryName().c_str(), kRegistryPath,
                                                    "org.a11y.atspi.Registry", "RegisterEvent", parameters,
                                                    G_VARIANT_TYPE("()"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000,
                                                    nullptr, error.out()));
    if (!reply) return false;
  }
  listening_ = true;
  return true;
}

void AtspiCache::matchSignals(const char* method) {
  // Sent before any later request on the connection, so the bus applies them first; not
  // waited for, as a subscription's are not.
  for (const auto& signal : kCacheSignals) {
    // RemoveMatch must name a rule exactly as AddMatch did, so both build it here.
    std::string rule = std::string("type='signal',interface='") + signal.interface + "',member='" + signal.member + "'";
    g_dbus_connection_call(bus_.connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           method, g_variant_new("(s)", rule.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           nullptr, nullptr);
  }
}

void AtspiCache::drain() {
  // The flag is cleared before the queue is taken. A signal that arrives in between sets it again,
  // which costs one drain of an empty queue; clearing it afterwards could leave a change waiting
  // unnoticed.
  if (!shared_->waiting.exchange(false, std::memory_order_acquire)) return;
  std::vector<CacheChange> arrived;
  {
    // Held for the swap alone, since apply() takes the same lock, which is not recursive. The
    // indexes in `waitingFields` point into the vector swapped out, so they go with it.
    std::lock_guard<std::mutex> hold(shared_->lock);
    arrived.swap(shared_->changes);
    shared_->waitingFields.clear();
  }
  for (const CacheChange& change : arrived) apply(change);
}

void AtspiCache::apply(const CacheChange& change) {
  auto found = applications_.find(change.busName);
  if (found == applications_.end()) return;
  Application& known = found->second;
  if (change.kind == CacheChange::kApplicationGone) {
    // `last_` points into the record about to be erased.
    last_ = {};
    std::lock_guard<std::mutex> hold(shared_->lock);
    applications_.erase(found);
    return;
  }
  if (change.kind == CacheChange::kShown) {
    forgetChildrenBelow(known, change.busName, change.path);
    return;
  }
  if (change.kind == CacheChange::kGone || change.kind == CacheChange::kWindowGone) {
    // Counted even when the element is not kept. A record erased and made again starts at 0
    // changes, so an old ticket with 0 changes would match it; the removal count tells them apart.
    ++known.removals;
    last_.kept = nullptr;
    auto gone = known.elements.find(change.path);
    if (gone == known.elements.end()) return;
    // Copied, because the erase below destroys the record it comes from.
    std::optional<RemoteReference> parent = gone->second.element.parent;
    std::vector<std::string> leaving =
        change.kind == CacheChange::kWindowGone ? keptBelow(known, change.busName, change.path)
                                                : std::vector<std::string>{change.path};
    {
      std::lock_guard<std::mutex> hold(shared_->lock);
      for (const std::string& path : leaving) known.elements.erase(path);
    }
    // Called after the lock is released, and for the element the change names, not for those that
    // left along with it.
    if (departure_ && parent && parent->busName == change.busName) departure_(change.busName, change.path, parent->path);
    return;
  }
  auto kept = known.elements.find(change.path);
  if (kept == known.elements.end()) return;
  // Counted even if the values end up the same, so an answer requested before this event is not
  // kept.
  ++kept->second.changes;
  CachedElement& element = kept->second.element;
  // A name or a state an event carries is set outright, so an event that what is known already
  // holds changes nothing; what an event does not carry is read anew.
  if (change.fields & kRoleField) element.role.reset();
  if (change.fields & kNameField) element.name = change.name;
  if (change.fields & kDescriptionField) element.description.reset();
  // With known states 1010, on 0100 and off 0010, the result is 1100. If the states are not known,
  // or the event names none, they become unknown.
  if (change.fields & kStatesField)
    element.states = element.states && change.state
                         ? std::optional<std::uint64_t>((*element.states | change.state->on) & ~change.state->off)
                         : std::nullopt;
  if (change.fields & kParentField) element.parent.reset();
  if (change.fields & kChildrenField) {
    element.children.reset();
    element.childCount.reset();
  }
  if (change.fields & kRangeField) element.range.reset();
  // A toolkit tells of a text's change as it makes it, before it answers any later read, so an
  // edit applies to the text known: that text is never one the edit is already in, since a read
  // that crossed an edit on its way is not kept.
  if (change.fields & kTextField) {
    if (change.edits.empty()) element.text.reset();
    // Edits build on each other: "abc" with "b" deleted at 1 is "ac", and "x" inserted at 1 then
    // gives "axc". One that does not fit leaves no text, and the rest are skipped.
    for (const TextEdit& edit : change.edits)
      if (element.text) element.text = editedText(*element.text, edit);
  }
  if (change.fields & kInterfacesField) element.interfaces.reset();
}

// Climbs from each kept element towards its parents until it meets one already judged, then gives
// the whole chain that answer. If B's parent is A and A's is `path`, starting at B settles both. A
// chain that ends at an element not kept, at an unknown parent or in another application is not
// below.
std::vector<std::string> AtspiCache::keptBelow(const Application& known, const std::string& busName,
                                               const std::string& path) {
  // Found by their parents, which every kept element knows (GTK's GetItems tells children
  // by their count alone). Each chain is followed once: what is known may be old enough to
  // hold a loop.
  std::unordered_map<std::string, bool> below{{path, true}};
  std::vector<std::string> chain, found;
  for (const auto& [elementPath, kept] : known.elements) {
    chain.clear();
    bool isBelow = false;
    for (const std::string* at = &elementPath;;) {
      if (auto answer = below.find(*at); answer != below.end()) {
        isBelow = answer->second;
        break;
      }
      chain.push_back(*at);
      // Judged "not below" for the time being: in a loop, the climb comes back to this entry and
      // stops.
      below.emplace(*at, false);
      auto parent = known.elements.find(*at);
      if (parent == known.elements.end() || !parent->second.element.parent ||
          parent->second.element.parent->busName != busName)
        break;
      at = &parent->second.element.parent->path;
    }
    for (const std::string& member : chain) below[member] = isBelow;
    if (isBelow) found.push_back(elementPath);
  }
  return found;
}

void AtspiCache::forgetChildrenBelow(Application& known, const std::string& busName, const std::string& path) {
  for (const std::string& below : keptBelow(known, busName, path)) {
    Application::Kept& kept = known.elements.find(below)->second;
    // The record stays, but a read of its children already on its way is no longer kept.
    ++kept.changes;
    kept.element.children.reset();
    kept.element.childCount.reset();
  }
}

AtspiCache::Application& AtspiCache::application(const std::string& busName) {
  if (!last_.application || last_.busName != busName) {
    // Clears `kept` too, which belongs to the application looked up before.
    last_ = {};
    auto found = applications_.find(busName);
    if (found == applications_.end()) {
      std::lock_guard<std::mutex> hold(shared_->lock);
      found = applications_.try_emplace(busName).first;
    }
    last_.application = &found->second;
    last_.busName = busName;
  }
  return *last_.application;
}

AtspiCache::Application::Kept& AtspiCache::kept(const std::string& busName, const std::string& path) {
  Application& known = application(busName);
  // Comparing the path is enough, though applications may share paths: application() has already
  // dropped `kept` if the application changed.
  if (!last_.kept || last_.path != path) {
    auto found = known.elements.find(path);
    if (found == known.elements.end()) {
      std::lock_guard<std::mutex> hold(shared_->lock);
      found = known.elements.try_emplace(path).first;
    }
    last_.kept = &found->second;
    last_.path = path;
  }
  return *last_.kept;
}

// The reference holds until the element is removed, which any later call that drains may do.
CachedElement& AtspiCache::entry(const std::string& busName, const std::string& path) {
  drain();
  return kept(busName, path).element;
}

// Making the record here matters: for a prepared application, the filter drops events about
// elements without one, so a change during the request would go unseen.
AtspiCache::Ticket AtspiCache::ticket(const std::string& busName, const std::string& path) {
  drain();
  return {application(busName).removals, kept(busName, path).changes};
}

CachedElement* AtspiCache::entryIfCurrent(const std::string& busName, const std::string& path, const Ticket& ticket) {
  // Brings in the events that arrived during the request, so that the counts compared below
  // include them.
  drain();
  // Nothing was removed since the ticket made the entry: it is still there.
  if (application(busName).removals != ticket.removals) return nullptr;
  Application::Kept& current = kept(busName, path);
  return current.changes == ticket.changes ? &current.element : nullptr;
}

CachedElement& AtspiCache::entryAsIs(const std::string& busName, const std::string& path) {
  return kept(busName, path).element;
}

void AtspiCache::forget(const std::string& busName, const std::string& path) {
  // Takes the same way as an event's removal, so open tickets lapse and the departure is told. It
  // is applied at once, ahead of changes still queued.
  apply({CacheChange::kGone, busName, path, 0});
}

void AtspiCache::forgetChildren(const std::string& busName, const std::string& path) {
  apply({CacheChange::kFields, busName, path, kChildrenField});
}

bool AtspiCache::isPrepared(const std::string& busName) {
  drain();
  return application(busName).prepared;
}

void AtspiCache::prepared(const std::string& busName, bool serves) {
  Application& known = application(busName);
  // The filter reads `prepared` under this lock. Once it is set, events about elements without a
  // record are dropped, so the answer's records should be in place first.
  std::lock_guard<std::mutex> hold(shared_->lock);
  known.prepared = true;
  known.serves = serves;
}

bool AtspiCache::serves(const std::string& busName) { return application(busName).serves; }

AtspiCache::Fresh* AtspiCache::fresh(const std::string& busName, const std::string& path) {
  // Makes an empty entry on first use. These values are the main thread's alone, so no lock is
  // needed.
  return snapshots_ > 0 || walking_ ? &application(busName).fresh[path] : nullptr;
}

void AtspiCache::clearFresh() {
  for (auto& [busName, application] : applications_) application.fresh.clear();
}

void AtspiCache::beginWalk() {
  // Within an event's handling, what it has read stays as read.
  if (snapshots_ == 0) clearFresh();
  walking_ = true;
}

void AtspiCache::endWalk() {
  walking_ = false;
  // Inside a snapshot the values stay until the last snapshot ends.
  if (snapshots_ == 0) clearFresh();
}

AtspiCache::Snapshot::Snapshot(AtspiCache* cache) : cache_(cache) {
  if (cache_) ++cache_->snapshots_;
}

AtspiCache::Snapshot::~Snapshot() {
  // Snapshots nest: with two open, the first to end leaves 1 and keeps the values, the second
  // leaves 0 and clears them, unless a walk is still using them. A null cache makes a snapshot
  // that does nothing.
  if (cache_ && --cache_->snapshots_ == 0 && !cache_->walking_) cache_->clearFresh();
}

}  // namespace platform::lnx
