// Filling the cache with many requests in flight: an application's elements in one request
// where it answers org.a11y.atspi.Cache.GetItems, each element's first fetch as requests sent
// together, and walks a level at a time.

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/linux/AtspiBatch.h"
#include "platform/linux/AtspiCache.h"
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

void AtspiRemote::fillOne(Fill& walk, const RemoteReference& element, int depth) {
  AtspiBatch& batch = walk.batch;
  Reach reach = walk.reach;
  const std::string& busName = element.busName;
  const std::string& path = element.path;
  AtspiCache::Ticket ticket = cache_->ticket(busName, path);
  // A copy: filling the children below applies the events that have arrived, which may drop the entry.
  const CachedElement kept = cache_->entry(busName, path);
  int timeout = timeoutMs(table_.find(busName, path));
  // Each answer is kept only while no event has made it old.
  auto keep = [this, element, ticket](const std::function<void(CachedElement&)>& write) {
    if (CachedElement* current = cache_->entryIfCurrent(element.busName, element.path, ticket)) write(*current);
  };
  auto add = [&](const char* interface, const char* method, GVariant* parameters, const char* type,
                 AtspiBatch::Answer answer) {
    batch.add(busName, path, interface, method, parameters, type, timeout, std::move(answer));
  };
  // Where every property is a request of its own, a walk does not ask for the child count:
  // the request for the children, sent at once beside the properties, gives it. (Nor could it
  // take the parent from the element that listed it: Qt lists table cells whose parent is none.)
  bool oneAtATime = !toolkitOf(busName, timeout).answersGetAll;
  bool childrenBeside = oneAtATime && depth != 0;
  // A walk that prints titles reads no descriptions, parents or states: where each property
  // is a request of its own, that is three requests an element fewer.
  bool everything = reach.basics || reach.walk >= PrefetchReach::kAttributes;
  auto missing = [&](const char* name) {
    if (std::strcmp(name, "Name") == 0) return !kept.name;
    if (std::strcmp(name, "Description") == 0) return !kept.description && everything;
    if (std::strcmp(name, "Parent") == 0) return !kept.parent && everything;
    return !kept.childCount && !childrenBeside;
  };
  PropertyRead wanted{kAccessibleProperties.interface, {}};
  for (const char* name : kAccessibleProperties.names)
    if (missing(name)) wanted.names.push_back(name);
  if (childrenBeside) fillChildren(walk, element, depth);
  if (!wanted.names.empty()) {
    addAllProperties(
        batch, busName, path, wanted, oneAtATime, timeout,
        [this, &walk, element, depth, keep, childrenBeside](AXError error, GVariant* reply) {
          if (error) return;
          VariantHandle properties(g_variant_get_child_value(reply, 0));
          VariantHandle name(g_variant_lookup_value(properties.get(), "Name", G_VARIANT_TYPE_STRING));
          VariantHandle description(g_variant_lookup_value(properties.get(), "Description", G_VARIANT_TYPE_STRING));
          VariantHandle parent(g_variant_lookup_value(properties.get(), "Parent", G_VARIANT_TYPE("(so)")));
          VariantHandle count(g_variant_lookup_value(properties.get(), "ChildCount", G_VARIANT_TYPE_INT32));
          keep([&](CachedElement& current) {
            if (name) current.name = g_variant_get_string(name.get(), nullptr);
            if (description) current.description = g_variant_get_string(description.get(), nullptr);
            if (parent) current.parent = referenceIn(parent.get());
            if (count) current.childCount = g_variant_get_int32(count.get());
          });
          // A title read afresh is read once in the walk.
          AtspiCache::Fresh* fresh = cache_->fresh(element.busName, element.path);
          if (fresh && name) fresh->name = g_variant_get_string(name.get(), nullptr);
          if (depth != 0 && !childrenBeside) fillChildren(walk, element, depth);
        });
  } else if (depth != 0 && !childrenBeside) {
    fillChildren(walk, element, depth);
  }
  if (!kept.role)
    add(kAccessibleInterface, "GetRole", nullptr, "(u)", [keep](AXError error, GVariant* reply) {
      if (error) return;
      std::uint32_t role = 0;
      g_variant_get(reply, "(u)", &role);
      keep([&](CachedElement& current) { current.role = role; });
    });
  if (!kept.states && everything)
    add(kAccessibleInterface, "GetState", nullptr, "(au)", [keep](AXError error, GVariant* reply) {
      if (error) return;
      std::uint64_t states = statesIn(VariantHandle(g_variant_get_child_value(reply, 0)).get());
      if (!isStateOfGone(states)) keep([&](CachedElement& current) { current.states = states; });
    });
  // Role, title and children every element lists: a walk of them needs no interfaces.
  if (reach.walk == PrefetchReach::kTitles && !reach.basics) return;
  if (reach.basics) {
    if (!kept.interfaces)
      add(kAccessibleInterface, "GetInterfaces", nullptr, "(as)", [keep](AXError error, GVariant* reply) {
        if (!error)
          keep([&](CachedElement& current) {
            current.interfaces = interfacesIn(VariantHandle(g_variant_get_child_value(reply, 0)).get());
          });
      });
    return;
  }
  // What a walk reads past the basic fields follows from the interfaces.
  auto fillValues = [this, &batch, element, keep, timeout, reach](std::uint32_t interfaces) {
    const CachedElement& known = cache_->entry(element.busName, element.path);
    auto add = [&](const char* interface, const char* method, GVariant* parameters, const char* type,
                   AtspiBatch::Answer answer) {
      batch.add(element.busName, element.path, interface, method, parameters, type, timeout, std::move(answer));
    };
    const ToolkitTraits& toolkit = toolkitOf(element.busName, timeout);
    if ((interfaces & kValueInterface) && !known.range && toolkit.announcesValues)
      addAllProperties(batch, element.busName, element.path, kValueProperties, !toolkit.answersGetAll, timeout,
                       [keep](AXError error, GVariant* reply) {
                         if (!error)
                           keep([&](CachedElement& current) {
                             current.range = rangeIn(VariantHandle(g_variant_get_child_value(reply, 0)).get());
                           });
                       });
    // A text that comes back empty is read by its length the way a single read does.
    if ((interfaces & kTextInterface) && !(interfaces & kValueInterface) && !known.text)
      add("org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1), "(s)",
          [keep](AXError error, GVariant* reply) {
            if (error) return;
            std::string text = textIn(reply);
            if (!text.empty()) keep([&](CachedElement& current) { current.text = text; });
          });
    if (reach.walk != PrefetchReach::kDescriptions) return;
    if ((interfaces & kComponentInterface) && cache_->fresh(element.busName, element.path))
      add("org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 0u), "((iiii))",
          [this, element](AXError error, GVariant* reply) {
            AtspiCache::Fresh* fresh = cache_->fresh(element.busName, element.path);
            if (error || !fresh) return;
            fresh->extents = extentsIn(reply);
          });
    if ((interfaces & kActionInterface) && cache_->fresh(element.busName, element.path))
      add("org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))", [this, element](AXError error, GVariant* reply) {
        AtspiCache::Fresh* fresh = cache_->fresh(element.busName, element.path);
        if (!error && fresh) fresh->actions = actionsIn(VariantHandle(g_variant_get_child_value(reply, 0)).get());
      });
  };
  if (kept.interfaces) {
    fillValues(*kept.interfaces);
    return;
  }
  add(kAccessibleInterface, "GetInterfaces", nullptr, "(as)", [keep, fillValues](AXError error, GVariant* reply) {
    if (error) return;
    std::uint32_t interfaces = interfacesIn(VariantHandle(g_variant_get_child_value(reply, 0)).get());
    keep([&](CachedElement& current) { current.interfaces = interfaces; });
    fillValues(interfaces);
  });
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
