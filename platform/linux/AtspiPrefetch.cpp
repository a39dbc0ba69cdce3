// Filling the cache with many requests in flight: an application's elements in one request
// where it answers org.a11y.atspi.Cache.GetItems, each element's first fetch as requests sent
// together, and walks a level at a time.

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/linux/AtspiBatch.h"
#include "platform/linux/AtspiCache.h"
#include "platform/linux/AtspiCachedFields.h"
#include "platform/linux/AtspiProperties.h"
#include "platform/linux/AtspiRemote.h"
#include "platform/linux/AtspiReplies.h"

namespace platform::lnx {

namespace {

constexpr const char* kCachePath = "/org/a11y/atspi/cache";

// Keeps what an application's answer to GetItems says of each element.
void keepItems(AtspiCache& cache, const std::string& busName, GVariant* reply) {
  itemsIn(reply, busName, [&](const std::string& path) -> CachedElement& { return cache.entryAsIs(busName, path); });
}

}  // namespace

bool AtspiRemote::keeps(AtspiElement* element) {
  if (!cache_ || element->busName().empty() || element->isGone()) return false;
  prepare(element->busName(), timeoutMs(element));
  return cache_->serves(element->busName());
}

void AtspiRemote::prepare(const std::string& busName, int timeout) {
  if (cache_->isPrepared(busName)) return;
  // Registered first: an application answers what it is asked after it has heard of the
  // listeners, so no change after its answer goes unannounced.
  bool serves = cache_->listen();
  if (serves) {
    AtspiBatch batch(bus_);
    batch.add(busName, kCachePath, "org.a11y.atspi.Cache", "GetItems", nullptr, "(a*)", timeout,
              [&](AXError error, GVariant* reply) {
                if (!error) keepItems(*cache_, busName, reply);
              });
    batch.run();
  }
  cache_->prepared(busName, serves);
}

// One fill: its batch, the elements it met, and those still to fill (the first on top).
struct AtspiRemote::Fill {
  // Far more than a real application holds; a tree that never ends stops here.
  static constexpr std::size_t kMostFilled = 50000;

  AtspiBatch batch;
  Reach reach;
  std::set<std::pair<std::string, std::string>> seen;
  std::vector<std::pair<RemoteReference, int>> pending;
  bool working = false;
};

AXError AtspiRemote::runFill(const RemoteReference& root, int depth, Reach reach) {
  Fill walk{AtspiBatch(bus_, direct_.get()), reach, {}, {}, false};
  fill(walk, {root}, depth);
  return walk.batch.run();
}

AXError AtspiRemote::fetchFirst(AtspiElement* element) {
  return runFill({element->busName(), element->path()}, 0, {PrefetchReach::kAttributes, true});
}

void AtspiRemote::prefetch(AtspiElement* root, int depth, PrefetchReach reach) {
  if (!keeps(root)) return;
  runFill({root->busName(), root->path()}, depth, {reach, false});
}

void AtspiRemote::fill(Fill& walk, const std::vector<RemoteReference>& elements, int depth) {
  // Queued last to first, so that the first is filled first.
  for (auto element = elements.rbegin(); element != elements.rend(); ++element)
    if (walk.seen.size() < Fill::kMostFilled && walk.seen.emplace(element->busName, element->path).second)
      walk.pending.emplace_back(*element, depth);
  if (walk.working) return;
  walk.working = true;
  while (!walk.pending.empty()) {
    auto [next, itsDepth] = std::move(walk.pending.back());
    walk.pending.pop_back();
    fillOne(walk, next, itsDepth);
  }
  walk.working = false;
}

// One element's part of a fill: what is known of it, and how it is asked.
struct AtspiRemote::FillStep {
  RemoteReference element;
  int depth;
  AtspiCache::Ticket ticket;
  int timeout;
  std::uint32_t held;
  std::optional<std::uint32_t> interfaces;
  // Where every property is a request of its own, a walk does not ask for the child count:
  // the request for the children, sent at once beside the properties, gives it. (Nor could it
  // take the parent from the element that listed it: Qt lists table cells whose parent is none.)
  bool oneAtATime;
  bool childrenBeside;
  // A walk that prints titles reads no descriptions, parents or states: where each property
  // is a request of its own, that is three requests an element fewer.
  bool everything;
};

void AtspiRemote::keepAnswer(const FillStep& step, const CachedElement& answer) {
  // Each answer is kept only while no event has made it old.
  if (CachedElement* current = cache_->entryIfCurrent(step.element.busName, step.element.path, step.ticket))
    store(*current, answer);
}

AtspiBatch::Answer AtspiRemote::storing(const FillStep& step, CachedElement (*decode)(GVariant*)) {
  return [this, step, decode](AXError error, GVariant* reply) {
    if (!error) keepAnswer(step, decode(reply));
  };
}

void AtspiRemote::fillOne(Fill& walk, const RemoteReference& element, int depth) {
  AtspiCache::Ticket ticket = cache_->ticket(element.busName, element.path);
  int timeout = timeoutMs(table_.find(element.busName, element.path));
  bool oneAtATime = !toolkitOf(element.busName, timeout).answersGetAll;
  // What is held is read last, at once: filling the children below applies the events that
  // have arrived, which may drop the entry.
  const CachedElement& kept = cache_->entry(element.busName, element.path);
  FillStep step{element,
                depth,
                ticket,
                timeout,
                heldFields(kept),
                kept.interfaces,
                oneAtATime,
                oneAtATime && depth != 0,
                walk.reach.basics || walk.reach.walk >= PrefetchReach::kAttributes};
  fillProperties(walk, step);
  if (!(step.held & kRoleField))
    walk.batch.add(element.busName, element.path, kAccessibleInterface, "GetRole", nullptr, "(u)", timeout,
                   storing(step, roleReply));
  if (!(step.held & kStatesField) && step.everything)
    walk.batch.add(element.busName, element.path, kAccessibleInterface, "GetState", nullptr, "(au)", timeout,
                   storing(step, stateReply));
  // Role, title and children every element lists: a walk of them needs no interfaces.
  if (walk.reach.walk == PrefetchReach::kTitles && !walk.reach.basics) return;
  fillInterfaces(walk, step);
}

void AtspiRemote::fillProperties(Fill& walk, const FillStep& step) {
  struct Wanted {
    const char* name;
    std::uint32_t field;
    bool wanted;
  };
  const Wanted properties[] = {{"Name", kNameField, true},
                               {"Description", kDescriptionField, step.everything},
                               {"Parent", kParentField, step.everything},
                               {"ChildCount", kChildCountField, !step.childrenBeside}};
  PropertyRead read{kAccessibleProperties.interface, {}};
  for (const Wanted& property : properties)
    if (property.wanted && !(step.held & property.field)) read.names.push_back(property.name);
  bool childrenAfter = step.depth != 0 && !step.childrenBeside;
  if (step.childrenBeside) fillChildren(walk, step.element, step.depth);
  if (read.names.empty()) {
    if (childrenAfter) fillChildren(walk, step.element, step.depth);
    return;
  }
  addAllProperties(walk.batch, step.element.busName, step.element.path, read, step.oneAtATime, step.timeout,
                   [this, &walk, step, childrenAfter](AXError error, GVariant* reply) {
                     if (error) return;
                     CachedElement answer = accessiblePropertiesReply(reply);
                     keepAnswer(step, answer);
                     // A title read afresh is read once in the walk.
                     AtspiCache::Fresh* fresh = cache_->fresh(step.element.busName, step.element.path);
                     if (fresh && answer.name) fresh->name = *answer.name;
                     if (childrenAfter) fillChildren(walk, step.element, step.depth);
                   });
}

void AtspiRemote::fillInterfaces(Fill& walk, const FillStep& step) {
  if (walk.reach.basics) {
    if (!step.interfaces)
      walk.batch.add(step.element.busName, step.element.path, kAccessibleInterface, "GetInterfaces", nullptr, "(as)",
                     step.timeout, storing(step, interfacesReply));
    return;
  }
  // What a walk reads past the basic fields follows from the interfaces.
  if (step.interfaces) {
    fillValues(walk, step, *step.interfaces);
    return;
  }
  walk.batch.add(step.element.busName, step.element.path, kAccessibleInterface, "GetInterfaces", nullptr, "(as)",
                 step.timeout, [this, &walk, step](AXError error, GVariant* reply) {
                   if (error) return;
                   CachedElement answer = interfacesReply(reply);
                   keepAnswer(step, answer);
                   fillValues(walk, step, *answer.interfaces);
                 });
}

void AtspiRemote::fillValues(Fill& walk, const FillStep& step, std::uint32_t interfaces) {
  const RemoteReference& element = step.element;
  const CachedElement& known = cache_->entry(element.busName, element.path);
  auto add = [&](const char* interface, const char* method, GVariant* parameters, const char* type,
                 AtspiBatch::Answer answer) {
    walk.batch.add(element.busName, element.path, interface, method, parameters, type, step.timeout, std::move(answer));
  };
  const ToolkitTraits& toolkit = toolkitOf(element.busName, step.timeout);
  if ((interfaces & kValueInterface) && !known.range && toolkit.announcesValues)
    addAllProperties(walk.batch, element.busName, element.path, kValueProperties, !toolkit.answersGetAll, step.timeout,
                     storing(step, valueReply));
  // A text that comes back empty is read by its length the way a single read does.
  if ((interfaces & kTextInterface) && !(interfaces & kValueInterface) && !known.text)
    add("org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1), "(s)", storing(step, textReply));
  if (walk.reach.walk != PrefetchReach::kDescriptions || !cache_->fresh(element.busName, element.path)) return;
  // Positions and actions are read afresh once per snapshot, never kept.
  auto fresh = [this, element](auto read) {
    return [this, element, read](AXError error, GVariant* reply) {
      AtspiCache::Fresh* fresh = cache_->fresh(element.busName, element.path);
      if (!error && fresh) read(*fresh, reply);
    };
  };
  if (interfaces & kComponentInterface)
    add("org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 0u), "((iiii))",
        fresh([](AtspiCache::Fresh& into, GVariant* reply) { into.extents = extentsIn(reply); }));
  if (interfaces & kActionInterface)
    add("org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))", fresh([](AtspiCache::Fresh& into, GVariant* reply) {
          into.actions = actionsIn(VariantHandle(g_variant_get_child_value(reply, 0)).get());
        }));
}

void AtspiRemote::fillChildren(Fill& walk, const RemoteReference& element, int depth) {
  CachedElement& kept = cache_->entry(element.busName, element.path);
  if (!kept.children && kept.childCount && *kept.childCount == 0) kept.children.emplace();
  if (kept.children) {
    std::vector<RemoteReference> children = *kept.children;
    fill(walk, children, depth - 1);
    return;
  }
  AtspiCache::Ticket ticket = cache_->ticket(element.busName, element.path);
  walk.batch.add(element.busName, element.path, kAccessibleInterface, "GetChildren", nullptr, "(a(so))",
                 timeoutMs(table_.find(element.busName, element.path)),
                 [this, &walk, element, depth, ticket](AXError error, GVariant* reply) {
                   if (error) return;
                   std::vector<RemoteReference> children =
                       referencesIn(VariantHandle(g_variant_get_child_value(reply, 0)).get());
                   if (CachedElement* current = cache_->entryIfCurrent(element.busName, element.path, ticket)) {
                     current->children = children;
                     if (!current->childCount) current->childCount = static_cast<std::int64_t>(children.size());
                   }
                   fill(walk, children, depth - 1);
                 });
}

}  // namespace platform::lnx
