#include "platform/linux/AtspiLayout.h"

#include <iterator>
#include <utility>

#include "platform/AXNames.h"
#include "platform/linux/AtspiCache.h"

namespace platform::lnx {

namespace {
// Deeper than any toolkit's tree of a window: a walk this long is going round in circles.
constexpr int kMostSteps = 64;
}  // namespace

AtspiLayout::AtspiLayout(AtspiRemote& remote, GMainRunLoop& runLoop, Deliver deliver)
    : remote_(remote), runLoop_(runLoop), deliver_(std::move(deliver)) {
  if (AtspiCache* cache = remote_.cache())
    cache->onDeparture([this](const std::string& busName, const std::string& path, const std::string& parentPath) {
      departed(busName, path, parentPath);
    });
}

AtspiLayout::~AtspiLayout() {
  if (AtspiCache* cache = remote_.cache()) cache->onDeparture(nullptr);
}

void AtspiLayout::watch(const AtspiElement& window) { watched_[window.busName()].insert(window.path()); }

void AtspiLayout::keepOnly(const std::function<bool(const AtspiElement&)>& watched) {
  for (auto application = watched_.begin(); application != watched_.end();) {
    std::erase_if(application->second, [&](const std::string& path) {
      const AtspiElement* window = remote_.table().find(application->first, path);
      return !window || !watched(*window);
    });
    if (!application->second.empty()) {
      ++application;
      continue;
    }
    heights_.erase(application->first);
    application = watched_.erase(application);
  }
}

void AtspiLayout::changed(const std::string& busName, const std::string& path) { report(busName, path, true); }

void AtspiLayout::resized(const std::string& busName, const std::string& path, std::int32_t height) {
  if (!watched_.count(busName)) return;
  auto [known, first] = heights_[busName].try_emplace(path, height);
  if (first || known->second == height) return;
  known->second = height;
  // A box that grew or shrank may have had a child packed into it or taken out, untold.
  if (AtspiCache* cache = remote_.cache()) cache->forgetChildren(busName, path);
  report(busName, path, false);
}

void AtspiLayout::departed(const std::string& busName, const std::string& path, const std::string& parentPath) {
  if (!watched_.count(busName)) return;
  if (departures_.empty())
    runLoop_.perform([this, alive = std::weak_ptr<int>(lifetime_)] {
      if (!alive.expired()) reportDepartures();
    });
  departures_.push_back({busName, path, parentPath});
}

void AtspiLayout::reportDepartures() {
  std::vector<Departure> departures;
  departures.swap(departures_);
  std::set<std::pair<std::string, std::string>> leaving, reported;
  for (const Departure& departure : departures) leaving.emplace(departure.busName, departure.path);
  for (const Departure& departure : departures) {
    std::pair<std::string, std::string> parent{departure.busName, departure.parentPath};
    if (!leaving.count(parent) && reported.insert(parent).second) report(departure.busName, departure.parentPath, true);
  }
}

bool AtspiLayout::Pending::names(const Pending& other) const {
  if (structural != other.structural) return structural;
  return structural ? steps < other.steps : steps > other.steps;
}

void AtspiLayout::report(const std::string& busName, const std::string& path, bool structural) {
  auto windows = watched_.find(busName);
  if (windows == watched_.end()) return;
  Pending change{nullptr, remote_.table().copyElement(busName, path), structural, 0};
  change.window = watchedAbove(windows->second, change.subject, &change.steps);
  if (!change.window) return;
  auto [pending, first] = pending_.try_emplace(change.window.get(), change);
  if (!first) {
    if (change.names(pending->second)) pending->second = std::move(change);
    return;
  }
  runLoop_.addTimer(kCoalescingSeconds, [this, key = pending->first, alive = std::weak_ptr<int>(lifetime_)] {
    if (alive.expired()) return;
    auto found = pending_.find(key);
    if (found == pending_.end()) return;
    Pending due = std::move(found->second);
    pending_.erase(found);
    if (!due.window->isGone()) deliver_(due.window.get(), kAXLayoutChangedNotification, due.subject.get());
  });
}

Ref<AtspiElement> AtspiLayout::watchedAbove(const std::set<std::string>& windows, Ref<AtspiElement> element,
                                            int* steps) {
  for (*steps = 0; element && *steps < kMostSteps; ++*steps) {
    if (windows.count(element->path())) return element;
    Ref<AtspiElement> parent;
    // An application's parent is none; a parent in another application is no part of its windows.
    if (remote_.parent(element.get(), &parent) || (parent && parent->busName() != element->busName())) return nullptr;
    element = std::move(parent);
  }
  return nullptr;
}

}  // namespace platform::lnx
