#pragma once
// The notification framework: an application registers the notifications it posts, posts
// them with a click context, and is handed that context back, on the main run loop, when
// the user clicks one of them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Service.h"
#include "platform/base/Object.h"
#include "platform/base/Values.h"

namespace platform {

struct GrowlNotification;

class GrowlApplicationBridgeDelegate {
 public:
  virtual ~GrowlApplicationBridgeDelegate() = default;
  // The registration ("ApplicationName", "AllNotifications", "DefaultNotifications"), borrowed.
  virtual Dictionary* registrationDictionaryForGrowl() = 0;
  // On the main run loop: the click context of a notification this process posted (borrowed).
  virtual void growlNotificationWasClicked(Object* clickContext) = 0;
  // On the main run loop: a notification server is there to show notifications, one that
  // came after none was, or came back.
  virtual void growlIsReady() {}
  // On the main run loop: a notification reported shown was not after all (its server took
  // the call and never answered, or failed it later).
  virtual void growlNotificationWasNotShown(const GrowlNotification& /*notification*/) {}
};

// What a notification tells of one transfer (a copy), for a server that shows a transfer as
// one notification updated in place. A notification of no transfer has key 0.
struct Transfer {
  enum class Stage { Running, Done, Failed } stage = Stage::Running;
  // The same for every notification of one transfer, never reused.
  std::uint64_t key = 0;
  int percent = -1;  // 0 to 100 while running; -1 unknown
  // The program's own heading for it, and the folder it goes to (either empty: unknown).
  std::string heading;
  std::string destination;
};

struct GrowlNotification {
  Ref<String> title;
  Ref<String> description;
  Ref<String> notificationName;
  Ref<Data> iconData;
  int priority = 0;
  bool isSticky = false;
  Ref<Object> clickContext;  // null: a click hands nothing back
  Transfer transfer;

  // One holding the borrowed fields, retained; any may be null.
  static GrowlNotification retaining(const String* title, const String* description, const String* notificationName,
                                     const Data* iconData, int priority, bool isSticky, const Object* clickContext,
                                     Transfer transfer = {});
};

// A notification backend. What every backend shares lives here: the delegate, and the click
// context of each posted notification under the identifier the backend gave it, so that a
// click reported by identifier reaches the delegate with the context it was posted with.
// A notification centre may never report that a notification went away, so only the last
// kMostClickContexts contexts are kept: the oldest posted is forgotten first, and a click on
// its notification then hands nothing back.
class NotificationService {
 public:
  static constexpr std::size_t kMostClickContexts = 256;

  NotificationService();
  virtual ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // Null: none. The delegate is asked for its registration at once.
  void setDelegate(GrowlApplicationBridgeDelegate* delegate);
  // Whether the notification was shown.
  bool notify(const GrowlNotification& notification);

 protected:
  virtual void registerApplication(const Dictionary& registration) = 0;
  // Shows the notification; returns its identifier (never reused), or 0 when nothing was shown.
  virtual std::uint32_t post(const GrowlNotification& notification) = 0;
  // Reports, from any thread, that the user clicked notification `identifier`: its context
  // goes to the delegate on the main run loop, once. Identifiers this service did not hand
  // out, and notifications posted without a context, hand nothing back.
  void clicked(std::uint32_t identifier);
  // Reports that the notification went away unclicked: its context is dropped.
  void closed(std::uint32_t identifier);
  // Reports that notification `identifier` was not shown after all: its context is dropped and
  // the delegate is handed it back.
  void notShown(std::uint32_t identifier, GrowlNotification notification);
  // Reports, from any thread, that a server is there (again): the delegate hears it on the
  // main run loop.
  void ready();

 private:
  struct State;
  // Runs `work` on the main run loop, unless the service is gone by then.
  void onMainThread(std::function<void(State&)> work);
  // Shared with the work queued on the run loop, which does nothing once the service is gone.
  std::shared_ptr<State> state_;
};

// The framework's class-level interface; without an installed service nothing happens.
class GrowlApplicationBridge {
 public:
  static void setGrowlDelegate(GrowlApplicationBridgeDelegate* delegate);
  // The way every notification goes to the service; the named operation below forwards here.
  static bool notify(const GrowlNotification& notification);
  // `clickContext` may be null. Whether the notification was shown: false without a service,
  // and when the service could not show it (no server, or the server failed).
  static bool notifyWithTitle_description_notificationName_iconData_priority_isSticky_clickContext(
      const String* title, const String* description, const String* notificationName, const Data* iconData,
      int priority, bool isSticky, Object* clickContext, Transfer transfer = {});
};

}  // namespace platform
