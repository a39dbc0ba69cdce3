#include "platform/Observers.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

// Indexed by what is subscribed to and by observer, so that subscribing, unsubscribing and
// reporting cost the same however many subscriptions there are.
struct Observer::Registry {
  // What a subscription is to: an element and a notification, by its number in `names`.
  struct Topic {
    const Element* element;
    std::uint32_t name;
    bool operator==(const Topic&) const = default;
  };
  struct TopicHash {
    std::size_t operator()(const Topic& topic) const {
      std::uint64_t mixed = (reinterpret_cast<std::uintptr_t>(topic.element) ^ topic.name) * 0x9e3779b97f4a7c15ull;
      return static_cast<std::size_t>(mixed ^ (mixed >> 29));
    }
  };
  struct Subscription {
    std::uint64_t created;  // its observer's
    Observer* observer;
    Ref<Element> element;
    void* refcon;
  };
  struct Entry {
    std::uint64_t created;                            // the order of delivery among observers
    std::unordered_set<Topic, TopicHash> subscribed;  // so that its subscriptions end with it
  };

  // Every notification name ever subscribed to, numbered. Copies: an interned name may end
  // before an observer a global holds.
  std::unordered_map<std::string, std::uint32_t> names;
  // Each topic's subscriptions in the order their observers were created, the order of
  // delivery; mostly one.
  std::unordered_map<Topic, std::vector<Subscription>, TopicHash> byTopic;
  std::unordered_map<const Observer*, Entry> live;
  std::uint64_t created = 0;

  // The topic, if anything was ever subscribed to under that name.
  std::optional<Topic> topic(const Element* element, const String* notification) const {
    auto name = names.find(notification->text());
    if (name == names.end()) return std::nullopt;
    return Topic{element, name->second};
  }
  Topic newTopic(const Element* element, const String* notification) {
    auto name = names.emplace(notification->text(), static_cast<std::uint32_t>(names.size())).first;
    return Topic{element, name->second};
  }
  void subscribe(const Entry& entry, const Topic& topic, Subscription subscription) {
    std::vector<Subscription>& subscriptions = byTopic[topic];
    auto later = std::find_if(subscriptions.begin(), subscriptions.end(),
                              [&](const Subscription& other) { return other.created > entry.created; });
    subscriptions.insert(later, std::move(subscription));
  }
  void unsubscribe(const Entry& entry, const Topic& topic) {
    auto subscriptions = byTopic.find(topic);
    std::erase_if(subscriptions->second, [&](const Subscription& other) { return other.created == entry.created; });
    if (subscriptions->second.empty()) byTopic.erase(subscriptions);
  }
};

namespace {

using Registry = Observer::Registry;

const std::shared_ptr<Registry>& registry() {
  static const std::shared_ptr<Registry> shared = std::make_shared<Registry>();
  return shared;
}

}  // namespace

Observer::Observer(pid_t pid, AXObserverCallback callback)
    : pid_(pid), callback_(callback), source_(make<RunLoopSource>()), registry_(registry()) {
  registry_->live.emplace(this, Registry::Entry{registry_->created++, {}});
}

Observer::~Observer() {
  auto entry = registry_->live.find(this);
  for (const Registry::Topic& topic : entry->second.subscribed) registry_->unsubscribe(entry->second, topic);
  registry_->live.erase(entry);
}

AXError addSubscription(Observer* observer, Element* element, const String* notification, void* refcon) {
  checkMainThread();
  Registry& all = *registry();
  Registry::Entry& entry = all.live.at(observer);
  Registry::Topic topic = all.newTopic(element, notification);
  if (!entry.subscribed.insert(topic).second) return kAXErrorNotificationAlreadyRegistered;
  all.subscribe(entry, topic, {entry.created, observer, Ref<Element>::retain(element), refcon});
  return kAXErrorSuccess;
}

AXError removeSubscription(Observer* observer, Element* element, const String* notification) {
  checkMainThread();
  Registry& all = *registry();
  Registry::Entry& entry = all.live.at(observer);
  std::optional<Registry::Topic> topic = all.topic(element, notification);
  if (!topic || entry.subscribed.erase(*topic) == 0) return kAXErrorNotificationNotRegistered;
  all.unsubscribe(entry, *topic);
  return kAXErrorSuccess;
}

void postAccessibilityNotification(Element* target, const String* notification, Element* subject) {
  checkMainThread();
  if (!target || !notification) return;
  const Registry& all = *registry();
  std::optional<Registry::Topic> topic = all.topic(target, notification);
  auto subscriptions = topic ? all.byTopic.find(*topic) : all.byTopic.end();
  if (subscriptions == all.byTopic.end()) return;
  for (const Registry::Subscription& subscription : subscriptions->second) {
    performOnMainThread([observer = Ref<Observer>::retain(subscription.observer),
                         subject = Ref<Element>::retain(subject), name = String::create(notification->text()),
                         refcon = subscription.refcon] {
      if (observer->source()->isInRunLoop()) observer->callback()(observer.get(), subject.get(), name.get(), refcon);
    });
  }
}

std::size_t subscriptionCount(const std::function<bool(const Element&)>& counted) {
  checkMainThread();
  std::size_t count = 0;
  for (const auto& [topic, subscriptions] : registry()->byTopic)
    for (const Registry::Subscription& subscription : subscriptions) count += counted(*subscription.element) ? 1 : 0;
  return count;
}

}  // namespace platform
