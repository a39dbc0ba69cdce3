#pragma once
// The one way in for the accessibility bus's traffic: one filter on the bus's own thread and
// one queue to the main loop. For every message that arrives the filter counts it (FloodRelease.h),
// hands each signal to the cache's feed (AtspiCache.h), and takes what the event translation
// makes something of: the desktop's launches and exits, and the applications' events. What
// nobody can want is dropped there: events of applications none of whose elements is held,
// value changes of elements not held, and states and properties the translation makes nothing
// of. The rest is handed over as plain data, in the order it arrived, and taken in turns on the
// main loop, which first applies what the cache was fed: one turn for many events, not one each.

#include <gio/gio.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/linux/AtspiCache.h"
#include "platform/linux/AtspiElement.h"
#include "platform/linux/FloodRelease.h"

namespace platform::lnx {

// The member of the desktop's events: the application the child names came ("add") or went.
inline constexpr const char* kDesktopChanged = "desktop:ChildrenChanged";

// One event as the filter hands it over.
struct BusEvent {
  std::string sender, path;
  // Qualified where both event interfaces use it: "window:Create", "window:Destroy".
  std::string member;
  std::string detail;
  std::int32_t detail1 = 0;
  // Of a children-changed event: the child's bus name and object path, or empty.
  std::string childBusName, child;
  // Of a bounds event: the height it tells.
  std::optional<std::int32_t> height;
};

class AtspiEventsIntake {
 public:
  using Take = std::function<void(const BusEvent& event)>;

  // `cache` may be null (the cache is off).
  AtspiEventsIntake(GDBusConnection* connection, std::string registryName, std::shared_ptr<ElementTable> table,
                    AtspiCache* cache, Take take);
  ~AtspiEventsIntake();
  AtspiEventsIntake(const AtspiEventsIntake&) = delete;
  AtspiEventsIntake& operator=(const AtspiEventsIntake&) = delete;

  // Starts taking an event interface's member ("AddMatch" on the bus), or stops.
  void take(const char* interface, const char* member);
  void stopTaking(const char* interface, const char* member);
  // Whether the element's end has arrived and is still to be taken: whatever came before it
  // needs no reading of the element, which is gone.
  bool endIsComing(const std::string& busName, const std::string& path);

 private:
  // What the main thread shares with the filter.
  struct Shared {
    std::string registryName;
    std::shared_ptr<ElementTable> table;
    std::optional<AtspiCache::Feed> cache;
    std::shared_ptr<FloodRelease::Count> flood = std::make_shared<FloodRelease::Count>();
    std::mutex lock;
    std::set<std::string> members;  // qualified
    std::vector<BusEvent> arrived;
    // The ends among them and among those still to be taken, by bus name and path.
    std::unordered_map<std::string, int> ends;
    // Whether a turn is asked for; under the lock.
    bool due = false;
    // Main thread only; null once the intake is gone.
    AtspiEventsIntake* intake = nullptr;
  };
  static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer shared);
  static std::optional<BusEvent> wantedEvent(Shared& shared, GDBusMessage* message);
  static void turnSoon(const std::shared_ptr<Shared>& shared);
  // Takes a turn's share of what arrived; false once nothing is left.
  static gboolean turn(gpointer shared);
  void match(const char* method, const char* interface, const char* member);
  void matchRule(const char* method, const std::string& rule);
  std::string desktopRule() const;

  GDBusConnection* connection_;
  AtspiCache* cache_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  guint filter_ = 0;
  Take take_;
  std::deque<BusEvent> taking_;
};

}  // namespace platform::lnx
