#pragma once
// The accessibility interface over AT-SPI2, talking to the accessibility bus directly.
// Without a bus every request fails with kAXErrorAPIDisabled and access is off. A bus that ends
// turns access off until it is found again (AtspiReconnection.h); every element handed out on
// it then answers kAXErrorCannotComplete and is told nothing more.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiElement.h"
#include "platform/linux/AtspiEvents.h"
#include "platform/linux/AtspiReconnection.h"
#include "platform/linux/AtspiRemote.h"
#include "platform/linux/GMainRunLoop.h"
#include "platform/linux/X11Stacking.h"

namespace platform::lnx {

class AtspiAccessibility final : public AccessibilityService {
 public:
  // `bus` may be null (no accessibility bus); `session` answers whether access is on.
  AtspiAccessibility(GDBusConnection* session, AtspiBus* bus, GMainRunLoop& runLoop, X11Stacking* stacking);
  ~AtspiAccessibility() override;

  // Handles of elements alive now (tests expect none once they have let go of everything).
  std::size_t liveElements() const { return table_->liveHandles(); }
  AtspiRemote* remote() const { return remote_.get(); }
  // Whether the bus is there (it may have ended, and not be back yet).
  bool isConnected() const { return connected_; }
  // Calls `changed` after the bus ended and after it is back, connected anew.
  void onBusChange(std::function<void()> changed) { busChanges_.push_back(std::move(changed)); }
  // Returns once the events the process sent so far have arrived: they and the answer to a
  // round trip to it come the same way.
  void awaitEventsOf(pid_t pid);

  bool apiEnabled() override;
  Ref<Element> createApplication(pid_t pid) override;
  Ref<Element> createSystemWide() override;
  AXError copyAttributeValue(Element* element, const String* attribute, Object** out) override;
  AXError copyAttributeNames(Element* element, Array** out) override;
  AXError copyActionNames(Element* element, Array** out) override;
  AXError copyActionDescription(Element* element, const String* action, String** out) override;
  AXError copyMultipleAttributeValues(Element* element, const Array* attributes, std::uint32_t options,
                                      Array** out) override;
  AXError copyElementAtPosition(Element* element, float x, float y, Element** out) override;
  AXError getAttributeValueCount(Element* element, const String* attribute, std::int64_t* count) override;
  AXError isAttributeSettable(Element* element, const String* attribute, bool* settable) override;
  AXError getPid(Element* element, pid_t* pid) override;
  AXError setAttributeValue(Element* element, const String* attribute, const Object* value) override;
  AXError performAction(Element* element, const String* action) override;
  AXError setMessagingTimeout(Element* element, float seconds) override;
  void prefetchDescendants(Element* element, int depth, PrefetchReach reach) override;
  AXError observerCreate(pid_t pid) override;
  AXError observerAddNotification(Observer* observer, Element* element, const String* notification) override;
  AXError observerRemoveNotification(Observer* observer, Element* element, const String* notification) override;

 private:
  // The element of a request, or null with `error` set (no bus, not ours, gone).
  AtspiElement* remoteElement(Element* element, AXError* error);
  // Whether the element has the attribute; false with `error` set when that cannot be told.
  bool isListed(AtspiElement* element, const std::string& attribute, AXError* error);
  AXError readAttribute(AtspiElement* element, const std::string& attribute, Ref<Object>* value);
  // The attributes that depend on the element's interfaces (which isListed has read), and its
  // window; `role` is read where the attribute needs it.
  AXError readByInterfaces(AtspiElement* element, const std::string& attribute, Role role, Ref<Object>* value);
  // The names listed for the element, in their order; held by the layer.
  AXError attributeNames(AtspiElement* element, const std::vector<const char*>** names);
  AXError subroleOf(AtspiElement* element, Role role, Ref<Object>* value);
  AXError windowOf(AtspiElement* element, Ref<Object>* value);
  AXError windowsOf(AtspiElement* application, std::vector<Ref<AtspiElement>>* windows);
  // The element's actions under the interface's names.
  AXError actionsOf(Element* element, AtspiElement** remote, std::vector<RemoteAction>* actions);
  AXError topWindowAt(float x, float y, Ref<AtspiElement>* window);
  // An open menu or tooltip at the point of an application of the first `above` windows of
  // `stacked` (those in front of the window found there).
  Ref<AtspiElement> popupInFront(const std::vector<StackedWindow>& stacked, std::size_t above,
                                 const std::vector<Ref<AtspiElement>>& applications, float x, float y);
  // The showing menu, menu item or tooltip below `element` at the point, looking at `budget`
  // elements at most; `inPopup`: `element` is in a menu or tooltip.
  Ref<AtspiElement> shownPopupAt(AtspiElement* element, bool inPopup, float x, float y, int* budget);
  // The one way a notification reaches observers.
  void deliver(Element* target, const char* notification, Element* subject);
  // Soon (once the layer has ended what is ending now), ends the layout watches no subscription
  // needs, and every listener once no subscription of ours is left.
  void pruneListenersSoon();
  // Registers again, on a new bus, what is still subscribed to.
  void listenAgain();
  std::unique_ptr<AtspiEvents> makeEvents();
  void lost();
  bool found(GDBusConnection* connection, const std::string& address);

  GDBusConnection* session_;
  AtspiBus* bus_;
  GMainRunLoop& runLoop_;
  X11Stacking* stacking_;
  std::shared_ptr<ElementTable> table_ = std::make_shared<ElementTable>();
  std::unique_ptr<AtspiRemote> remote_;
  std::unique_ptr<AtspiEvents> events_;
  bool connected_ = false;
  std::vector<std::function<void()>> busChanges_;
  std::unique_ptr<AtspiReconnection> reconnection_;
  // Queued work holds it weakly: work that runs after the service is gone does nothing.
  std::shared_ptr<AtspiAccessibility*> self_ = std::make_shared<AtspiAccessibility*>(this);
};

}  // namespace platform::lnx
