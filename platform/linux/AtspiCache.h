#pragma once
// What is known of each application's elements, so that a repeated read costs no request.
// It is kept current from the bus's own events: the bus's one filter (AtspiEventsIntake.h) sees
// every event in the order it arrived, before the reply of any later request, and hands it to
// the cache's feed as plain data; the main thread applies what has arrived before it answers
// from the cache, and at each turn the filter asks for. A read that was on its way when the
// element changed is answered but not kept.
//
// Not kept, read afresh: extents (no toolkit announces every move) and the window titles of
// toolkits that announce no title change (Qt). Within one event's handling (a snapshot), and
// within a walk, each of those is read once.

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/AXValue.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiRemote.h"

namespace platform::lnx {

// An element as the bus names it; an empty bus name is none.
struct RemoteReference {
  std::string busName, path;
};

struct CachedElement {
  std::optional<std::uint32_t> role, interfaces;
  std::optional<std::string> name, description, text;
  std::optional<std::uint64_t> states;
  std::optional<RemoteReference> parent;
  std::optional<std::int64_t> childCount;
  std::optional<std::vector<RemoteReference>> children;
  std::optional<ValueRange> range;
};

// What an event says is no longer known, as bits.
enum CachedField : std::uint32_t {
  kRoleField = 1 << 0,
  kNameField = 1 << 1,
  kDescriptionField = 1 << 2,
  kStatesField = 1 << 3,
  kParentField = 1 << 4,
  kChildrenField = 1 << 5,
  kRangeField = 1 << 6,
  kTextField = 1 << 7,
  kInterfacesField = 1 << 8,
  kEveryField = (1 << 9) - 1,
};

// A text change as its event tells it: `length` characters, `text`, inserted or deleted at
// character `offset`.
struct TextEdit {
  bool insert = false;
  std::int32_t offset = 0, length = 0;
  std::string text;
};

// One event as the filter hands it over, or the field changes of one element that came one after
// another, merged. A window shown (again) makes the children known below it old: GTK 3 tells of
// no child packed into a box (nemo packs a copy's job into its hidden window, then shows it). A
// window gone takes what is known below it along: an application need not tell of each of its
// elements' end.
struct CacheChange {
  enum Kind { kFields, kGone, kApplicationGone, kShown, kWindowGone } kind;
  std::string busName, path;
  std::uint32_t fields = 0;
  // With kTextField, what the events say changed, in order: the known text is edited, not read
  // anew. None: read anew.
  std::vector<TextEdit> edits = {};
  // With kNameField, the new name, when the event carries it.
  std::optional<std::string> name = std::nullopt;
  // With kStatesField, the states that came on and went off (their bits).
  struct StateEdit {
    std::uint64_t on = 0, off = 0;
  };
  std::optional<StateEdit> state = std::nullopt;
};

// Adds `later`, a field change of the same element, to `earlier`: applied, the two do what
// both did one after the other.
void merge(CacheChange& earlier, const CacheChange& later);

// The text after the edit; none when the edit does not fit it (the text is then read anew).
std::optional<std::string> editedText(const std::string& text, const TextEdit& edit);

// The event types the cache needs the applications to send.
extern const char* const kCacheEventTypes[6];
// What an event on the bus means for the cache; false for events that change nothing kept.
bool changesOf(GDBusMessage* message, const std::string& registryName, std::vector<CacheChange>* changes);

class AtspiCache {
 public:
  // Null when TARNWICK_ACCESSIBILITY_CACHE is "off".
  static std::unique_ptr<AtspiCache> createUnlessOff(AtspiBus& bus);
  explicit AtspiCache(AtspiBus& bus);
  ~AtspiCache();
  AtspiCache(const AtspiCache&) = delete;
  AtspiCache& operator=(const AtspiCache&) = delete;

  // Taken before a request; afterwards it tells whether the answer may be kept.
  struct Ticket {
    std::uint64_t removals = 0, changes = 0;
  };

  // The element's entry (made empty when there is none), with every event that has arrived applied.
  CachedElement& entry(const std::string& busName, const std::string& path);
  Ticket ticket(const std::string& busName, const std::string& path);
  // The entry, when nothing changed it since `ticket` was taken; null otherwise.
  CachedElement* entryIfCurrent(const std::string& busName, const std::string& path, const Ticket& ticket);
  // The entry, with nothing applied first: for answers that hold many elements and no ticket,
  // kept before what arrived after them is applied.
  CachedElement& entryAsIs(const std::string& busName, const std::string& path);
  // Forgets an element that is gone.
  void forget(const std::string& busName, const std::string& path);
  // Told of each element that left while its parent was known, as the cache forgets it; must not
  // read through the cache.
  using Departure =
      std::function<void(const std::string& busName, const std::string& path, const std::string& parentPath)>;
  void onDeparture(Departure departure) { departure_ = std::move(departure); }
  // Forgets the element's children, which changed without an event that says so.
  void forgetChildren(const std::string& busName, const std::string& path);

  // Whether the applications send the events the cache lives on; registers for them the first time.
  bool listen();
  // Applies every change that has arrived.
  void drain();

  // Whether the application was made ready for the cache; whether the cache serves it (the
  // events it lives on are registered).
  bool isPrepared(const std::string& busName);
  void prepared(const std::string& busName, bool serves);
  bool serves(const std::string& busName);

  // A value read afresh, kept only while a snapshot lasts.
  struct Fresh {
    std::optional<CGRect> extents;
    std::optional<std::string> name;
    std::optional<ValueRange> range;
    std::optional<std::vector<RemoteAction>> actions;
    std::optional<std::vector<RemoteReference>> children;
  };
  // Null outside a snapshot and a walk.
  Fresh* fresh(const std::string& busName, const std::string& path);
  // A walk's fresh values hold from its start until it ends or the next one starts.
  void beginWalk();
  void endWalk();
  class Snapshot {
   public:
    explicit Snapshot(AtspiCache* cache);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

   private:
    AtspiCache* cache_;
  };

 private:
  struct Shared;

 public:
  // What the bus's one filter hands each signal to, on the bus's thread.
  class Feed {
   public:
    // Queues what the signal changes of what is kept; whether changes wait to be applied.
    bool take(GDBusMessage* signal) const;

   private:
    friend class AtspiCache;
    explicit Feed(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };
  Feed feed() const { return Feed(shared_); }

 private:
  struct Application {
    bool prepared = false;
    bool serves = false;
    std::uint64_t removals = 0;
    struct Kept {
      CachedElement element;
      std::uint64_t changes = 0;
    };
    // Hashed: a walk looks its elements up many times over, by paths that differ only at the end.
    std::unordered_map<std::string, Kept> elements;
    std::unordered_map<std::string, Fresh> fresh;
  };
  // What the main thread shares with the filter, which runs on the bus's own thread: the
  // records, which the main thread reads as it likes but adds and removes only under the lock,
  // so that the filter can look up there whether anyone keeps what an event is about; and the
  // changes it hands over, which the main loop applies as soon as it can.
  struct Shared {
    std::string registryName;
    std::mutex lock;
    std::unordered_map<std::string, Application> applications;
    std::vector<CacheChange> changes;
    // Where in `changes` each element's field changes wait, by bus name and path, since the last
    // change of another kind: a flood of one label's text changes keeps one change waiting.
    std::unordered_map<std::string, std::size_t> waitingFields;
    // Set once changes wait, so that a read with none waiting takes no lock.
    std::atomic<bool> waiting{false};
  };
  // Whether the change is about an application and an element the cache keeps.
  static bool isKept(const Shared& shared, const CacheChange& change);
  // Queues the change, merged with the element's field changes waiting since the last change of
  // another kind; under the lock. Only a change of another kind can make a later one mean
  // something else (an element gone, whose path a new one takes), so merging up to it keeps the
  // outcome of applying each in its turn.
  static void queue(Shared& shared, CacheChange change);
  // Asks the bus for the signals the filter reads ("AddMatch"), or no longer ("RemoveMatch").
  void matchSignals(const char* method);
  void apply(const CacheChange& change);
  // The paths of the kept elements at and below `path`.
  static std::vector<std::string> keptBelow(const Application& known, const std::string& busName,
                                            const std::string& path);
  void forgetChildrenBelow(Application& known, const std::string& busName, const std::string& path);

  AtspiBus& bus_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  // Registers the cache's listeners apart from the event translation's, which come and go.
  ObjectHandle<GDBusConnection> registrar_;
  bool matching_ = false;
  bool listening_ = false;
  void clearFresh();
  // The records of an application and of its element, made empty when there are none.
  Application& application(const std::string& busName);
  Application::Kept& kept(const std::string& busName, const std::string& path);

  std::unordered_map<std::string, Application>& applications_ = shared_->applications;
  // The records looked up last: a description reads one element's fields many times over.
  // Records stay where they are until removed, which forgets these.
  struct Last {
    std::string busName, path;
    Application* application = nullptr;
    Application::Kept* kept = nullptr;
  } last_;
  int snapshots_ = 0;
  bool walking_ = false;
  Departure departure_;
};

}  // namespace platform::lnx
