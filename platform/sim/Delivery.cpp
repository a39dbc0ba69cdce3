/*
 * Decides when, how often and in what order simulated notifications reach the layer. A
 * notification is either posted at once or queued with its due time; a timer or the run loop's
 * next turn then calls flush(), which posts what is due. Duplication is applied in post(), so it
 * covers both ways.
 */
#include "platform/sim/Delivery.h"

#include <algorithm>

#include "platform/Observers.h"
#include "platform/sim/Node.h"

namespace platform::sim {

void Delivery::drop(std::string_view notification, const Element* element) {
  std::optional<std::uint64_t> serial;
  if (element) {
    auto* simulated = dynamic_cast<const SimElement*>(element);
    serial = simulated ? simulated->node()->serial : 0;  // 0 is no element's: a foreign one drops nothing
  }
  drops_.push_back(Drop{std::string(notification), serial});
}

void Delivery::setNormal() {
  delay_ = 0;
  duplicated_ = false;
  reorderWindow_ = 0;
  drops_.clear();
}

bool Delivery::drops(std::string_view notification, std::uint64_t target, std::uint64_t subject) const {
  return std::any_of(drops_.begin(), drops_.end(), [&](const Drop& rule) {
    return rule.notification == notification && (!rule.element || *rule.element == target || *rule.element == subject);
  });
}

void Delivery::post(Element* target, std::string_view notification, Element* subject) const {
  // Interned: the desktop sends a handful of names, on every change.
  const String* name = str(notification);
  for (int copy = duplicated_ ? 2 : 1; copy > 0; --copy) postAccessibilityNotification(target, name, subject);
}

void Delivery::queue(Ref<Element> target, std::string_view notification, Ref<Element> subject) {
  const double due = clock_.now() + delay_;
  pending_.push_back(Pending{due, std::move(target), std::string(notification), std::move(subject)});
  if (delay_ > 0) {
    // A flush hands over all that is due, together so it can be reordered: one timer per moment is enough.
    if (due == lastTimerDue_) return;
    lastTimerDue_ = due;
    runLoop_.after(delay_, [this] { flush(); });
  } else if (!turnFlushQueued_) {
    turnFlushQueued_ = true;
    // The flag is cleared before the flush, so a notification queued by a listener during it gets
    // a turn of its own.
    runLoop_.perform([this] {
      turnFlushQueued_ = false;
      flush();
    });
  }
}

void Delivery::flush() {
  const double now = clock_.now();
  auto notDue = std::stable_partition(pending_.begin(), pending_.end(),
                                      [&](const Pending& pending) { return pending.due <= now; });
  // What is due leaves pending_ before the first post, since a listener may queue more while this
  // runs.
  std::vector<Pending> due(std::make_move_iterator(pending_.begin()), std::make_move_iterator(notDue));
  pending_.erase(pending_.begin(), notDue);
  if (reorderWindow_ > 1) {
    // With a window of 3, seven due notifications go out as 3 2 1, 6 5 4, 7.
    for (auto batch = due.begin(); batch != due.end();) {
      auto end = due.end() - batch > static_cast<std::ptrdiff_t>(reorderWindow_) ? batch + reorderWindow_ : due.end();
      std::reverse(batch, end);
      batch = end;
    }
  }
  // A copy of each element reference stays in `due` until the posts are done, so the raw pointers
  // hold.
  for (const Pending& pending : due) post(pending.target.get(), pending.notification, pending.subject.get());
}

}  // namespace platform::sim
