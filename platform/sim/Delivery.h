#pragma once
// How the simulated desktop hands its accessibility notifications to the layer: at once and
// exactly once by default, as a kind desktop would; or, switched by a test, the way a real
// service does: late, twice, out of order, or not at all. The switches combine. Notifications
// held back are matched against the subscriptions of the moment they are handed over, and
// hold the elements they name until then, so live handles count them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/sim/SimRunLoop.h"

namespace platform::sim {

class Delivery {
 public:
  Delivery(SimRunLoop& runLoop, SimClock& clock) : runLoop_(runLoop), clock_(clock) {}
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  // --- the switches, all off by default ---
  // Each notification is handed over `seconds` of simulated time after it happened.
  void setDelay(double seconds) { delay_ = seconds; }
  // Each notification is handed over twice in a row.
  void setDuplicated(bool duplicated) { duplicated_ = duplicated; }
  // Notifications that happen before the run loop next turns (those of one step of a test)
  // are handed over in batches of `count`, each batch in reverse order, the last and shorter
  // one too; with a delay, those due at the same moment form the batches. 0 or 1: in order.
  void setReorderWindow(std::size_t count) { reorderWindow_ = count; }
  // Notifications named `notification` about `element` (the one it is reported on or the
  // one it hands over; null: any element) are never handed over.
  void drop(std::string_view notification, const Element* element = nullptr);
  // Back to prompt, single, ordered delivery with nothing dropped; notifications already
  // held back still come at their time.
  void setNormal();

  // --- the desktop's side ---
  // Whether a notification about the elements with these serial numbers is dropped.
  bool drops(std::string_view notification, std::uint64_t target, std::uint64_t subject) const;
  // Whether notifications go through the queue rather than straight to the layer.
  bool queues() const { return delay_ > 0 || reorderWindow_ > 1; }
  void queue(Ref<Element> target, std::string_view notification, Ref<Element> subject);
  // Hands a notification to the layer now, twice when duplicated.
  void post(Element* target, std::string_view notification, Element* subject) const;

 private:
  struct Pending {
    double due;
    Ref<Element> target;
    std::string notification;
    Ref<Element> subject;
  };
  struct Drop {
    std::string notification;
    std::optional<std::uint64_t> element;  // none: any
  };

  // Hands over every held notification that is due, in the order the switches give.
  void flush();

  SimRunLoop& runLoop_;
  SimClock& clock_;
  double delay_ = 0;
  bool duplicated_ = false;
  std::size_t reorderWindow_ = 0;
  std::vector<Drop> drops_;
  std::vector<Pending> pending_;
  bool turnFlushQueued_ = false;
  double lastTimerDue_ = -1;
};

}  // namespace platform::sim
