#pragma once
// AXLayoutChanged: the structure below a watched element (a window someone subscribed to)
// changed: a child was added or removed, an element was shown or hidden, or an element's height
// changed. GTK 3 tells of a child packed into a box (thunar's new job) by nothing but the box's
// and its ancestors' new heights: its children-changed comes only for a child added as a
// container's child. Toolkits tell the same bounds again on every layout, so only a height that
// differs from the one the element's last bounds event told counts. Changes below one window
// within a moment are one delivery; its subject is where the structure changed: of the elements
// whose children changed or that were shown or hidden, the one nearest to the window (what is
// inside comes with it), else the deepest that grew or shrank (its ancestors did because it
// did). A child packed without a word also leaves without one from its parent: the cache's
// forgetting it names the parent. Events of applications with nothing watched cost one lookup;
// an event's window is found by following parents, a bounded number of steps (hostile
// applications make cycles).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/linux/AtspiElement.h"
#include "platform/linux/AtspiRemote.h"
#include "platform/linux/GMainRunLoop.h"

namespace platform::lnx {

// The changes of one element (or below one window) within this moment are one notification:
// a label's delete, insert and name change arrive within a few milliseconds.
inline constexpr double kCoalescingSeconds = 0.02;

class AtspiLayout {
 public:
  using Deliver = std::function<void(Element* target, const char* notification, Element* subject)>;

  AtspiLayout(AtspiRemote& remote, GMainRunLoop& runLoop, Deliver deliver);
  ~AtspiLayout();
  AtspiLayout(const AtspiLayout&) = delete;
  AtspiLayout& operator=(const AtspiLayout&) = delete;

  void watch(const AtspiElement& window);
  // Forgets the watched elements whose handle `watched` no longer accepts, or that have none.
  void keepOnly(const std::function<bool(const AtspiElement&)>& watched);
  // The element's children changed, or it was shown or hidden.
  void changed(const std::string& busName, const std::string& path);
  // An event told the element's bounds.
  void resized(const std::string& busName, const std::string& path, std::int32_t height);

 private:
  // The watched element at or above the element, and how many steps above; null for none.
  Ref<AtspiElement> watchedAbove(const std::set<std::string>& windows, Ref<AtspiElement> element, int* steps);

  struct Pending {
    Ref<AtspiElement> window, subject;
    bool structural;
    int steps;
    // Whether this names where the structure changed better than `other`.
    bool names(const Pending& other) const;
  };
  void report(const std::string& busName, const std::string& path, bool structural);
  // Soon, reports the parents that are not leaving themselves.
  void departed(const std::string& busName, const std::string& path, const std::string& parentPath);
  void reportDepartures();
  AtspiRemote& remote_;
  GMainRunLoop& runLoop_;
  Deliver deliver_;
  // The watched elements' paths, and the heights their applications' bounds events told last,
  // by bus name.
  std::unordered_map<std::string, std::set<std::string>> watched_;
  std::unordered_map<std::string, std::unordered_map<std::string, std::int32_t>> heights_;
  struct Departure {
    std::string busName, path, parentPath;
  };
  std::vector<Departure> departures_;
  // By window, held until the delivery.
  std::map<AtspiElement*, Pending> pending_;
  // Timers hold it weakly: one that fires after the translation is gone does nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace platform::lnx
