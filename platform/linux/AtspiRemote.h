#pragma once
// Reading remote elements: each request has the element's timeout in force, answers of the
// wrong type are failures, and an answer that says the element is gone marks its handle gone.
// With the cache on (AtspiCache.h) a read is answered from what was read before until an event
// says it changed, and an element's first fetch is its requests sent together; with it off,
// each read is one request, and only role and interfaces are read once per handle.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/base/AXValue.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiElement.h"
#include "platform/linux/AtspiProperties.h"
#include "platform/linux/AtspiRoles.h"
#include "platform/linux/AtspiRemoteDirect.h"

namespace platform::lnx {

// The interfaces an element lists, as bits.
enum Interface : std::uint32_t {
  kComponentInterface = 1 << 0,
  kActionInterface = 1 << 1,
  kValueInterface = 1 << 2,
  kTextInterface = 1 << 3,
  kEditableTextInterface = 1 << 4,
  kApplicationInterface = 1 << 5,
};

// AT-SPI states used here (bits of the state set, numbered as the bus numbers them, not as ATK does).
inline constexpr int kStateActive = 1;
inline constexpr int kStateDefunct = 6;
inline constexpr int kStateEnabled = 8;
inline constexpr int kStateFocused = 12;
inline constexpr int kStateSensitive = 24;
inline constexpr int kStateShowing = 25;

// The messaging timeout until one is set.
inline constexpr float kDefaultTimeoutSeconds = 6.0f;

struct RemoteAction {
  std::string name, description;
};

struct ValueRange {
  double current = 0, minimum = 0, maximum = 0;
};

class AtspiBatch;
class AtspiCache;
struct CachedElement;
struct RemoteReference;

class AtspiRemote {
 public:
  // Keeps what it reads in a cache, unless TARNWICK_ACCESSIBILITY_CACHE is "off".
  AtspiRemote(AtspiBus& bus, ElementTable& table);
  ~AtspiRemote();

  AtspiBus& bus() const { return bus_; }
  // Null with the cache off.
  AtspiCache* cache() const { return cache_.get(); }
  ElementTable& table() const { return table_; }
  // The system-wide messaging timeout in seconds.
  float systemTimeout = kDefaultTimeoutSeconds;
  // The element's own timeout, else its application's, else the system-wide one.
  int timeoutMs(const AtspiElement* element) const;
  // The timeout of requests to the application at `busName` that no element makes.
  int timeoutMsOf(const std::string& busName) const;

  AXError role(AtspiElement* element, Role* role);
  AXError interfaces(AtspiElement* element, std::uint32_t* interfaces);
  AXError name(AtspiElement* element, std::string* name);
  AXError description(AtspiElement* element, std::string* description);
  AXError children(AtspiElement* element, std::vector<Ref<AtspiElement>>* children);
  AXError childCount(AtspiElement* element, std::int64_t* count);
  // Null for an application (its parent is the desktop).
  AXError parent(AtspiElement* element, Ref<AtspiElement>* parent);
  AXError states(AtspiElement* element, std::uint64_t* states);
  // In screen coordinates, top-left origin.
  AXError extents(AtspiElement* element, CGRect* extents);
  AXError valueRange(AtspiElement* element, ValueRange* range);
  AXError text(AtspiElement* element, std::string* text);
  AXError setCurrentValue(AtspiElement* element, double value);
  AXError setText(AtspiElement* element, const std::string& text);
  AXError actions(AtspiElement* element, std::vector<RemoteAction>* actions);
  AXError doAction(AtspiElement* element, int index);
  AXError elementAtPoint(AtspiElement* element, int x, int y, Ref<AtspiElement>* found);
  AXError pidOf(const std::string& busName, pid_t* pid);

  // The desktop's applications, in the registry's order.
  AXError applications(std::vector<Ref<AtspiElement>>* applications);
  // The element of a (so) reference, or null for the null reference.
  Ref<AtspiElement> elementOf(GVariant* reference);
  // Forgets everything read over the bus before `adopt` gives it a new connection (a new bus,
  // whose names may be the old one's), and keeps what is read over the new one.
  void replaceBus(const std::function<void()>& adopt);
  // Forgets what is known of an application that left the bus.
  void forgetApplication(const std::string& busName) {
    pids_.erase(busName);
    toolkits_.erase(busName);
    direct_->forget(busName);
  }
  // Fetches `reach` of the elements `depth` levels below `root` (-1: all), many requests in
  // flight. Only with the cache on.
  void prefetch(AtspiElement* root, int depth, PrefetchReach reach);

 private:
  AXError call(AtspiElement* element, const char* interface, const char* method, GVariant* parameters,
               const char* replyType, VariantHandle* reply);
  AXError property(AtspiElement* element, const char* interface, const char* name, const char* type,
                   VariantHandle* value);
  AXError settle(AtspiElement* element, AXError error);
  // Whether reads of the element go through the cache; the first time for an application,
  // registers for the events that keep it and fetches the application's elements in one go.
  bool keeps(AtspiElement* element);
  void prepare(const std::string& busName, int timeoutMs);
  // The element's name, description, parent, child count, role, states and interfaces at once;
  // the first failure.
  AXError fetchFirst(AtspiElement* element);
  // What a fill fetches: what a walk reads, or an element's basic fields (its first fetch).
  struct Reach {
    PrefetchReach walk;
    bool basics;
  };
  struct Fill;
  // Adds to the fill's batch what is not known of the elements (and of `depth` levels of
  // their descendants, each element once, at most kMostFilled in all): the elements and the
  // children met are queued, and the queue is worked through here and as answers come, never
  // by recursion.
  void fill(Fill& walk, const std::vector<RemoteReference>& elements, int depth);
  void fillOne(Fill& walk, const RemoteReference& element, int depth);
  struct FillStep;
  // The element's name, description, parent and child count, then its children.
  void fillProperties(Fill& walk, const FillStep& step);
  // The interfaces, and what a walk reads by them (fillValues).
  void fillInterfaces(Fill& walk, const FillStep& step);
  void fillValues(Fill& walk, const FillStep& step, std::uint32_t interfaces);
  // Stores `answer` into the step's element, while no event has made it old; `storing` is the
  // answer to a request that does so with what `decode` reads of its reply.
  void keepAnswer(const FillStep& step, const CachedElement& answer);
  AtspiBatch::Answer storing(const FillStep& step, CachedElement (*decode)(GVariant*));
  void fillChildren(Fill& walk, const RemoteReference& element, int depth);
  AXError runFill(const RemoteReference& root, int depth, Reach reach);
  template <class T>
  AXError readThrough(AtspiElement* element, std::optional<T> CachedElement::*field, bool basic, T* out,
                      const std::function<AXError(T*)>& fetch);
  AXError fetchText(AtspiElement* element, std::string* text);
  // Read once per application.
  const ToolkitTraits& toolkitOf(const std::string& busName, int timeoutMs);
  Ref<AtspiElement> elementOf(const RemoteReference& reference);

  AtspiBus& bus_;
  ElementTable& table_;
  std::map<std::string, pid_t> pids_;
  std::map<std::string, ToolkitTraits> toolkits_;
  // The traits of an application that did not say, while it does not answer.
  ToolkitTraits unanswered_;
  std::unique_ptr<AtspiCache> cache_;
  // The walks' requests go over the applications' own connections where they offer one.
  std::unique_ptr<AtspiRemoteDirect> direct_;
};

}  // namespace platform::lnx
