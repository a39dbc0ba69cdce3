// Changes told to the application's element with the element that changed, for an observer
// of everything in the application (tarnwick-inspect's watch); the watcher's subscriptions
// to single elements are told apart in AtspiEvents.cpp.

#include "platform/AXNames.h"
#include "platform/Observers.h"
#include "platform/linux/AtspiEvents.h"
#include "platform/linux/AtspiRoles.h"

namespace platform::lnx {

namespace {

// The notification a bus event is, or null; `menu`: only when the element is a menu.
const char* notificationOf(const BusEvent& event, bool* menu) {
  const std::string& member = event.member;
  const std::string& detail = event.detail;
  bool on = event.detail1 == 1;
  *menu = false;
  if (member == "PropertyChange" && detail == "accessible-name") return kAXTitleChangedNotification;
  if (member == "TextChanged" || (member == "PropertyChange" && detail == "accessible-value"))
    return kAXValueChangedNotification;
  if (member == "SelectionChanged" || (member == "StateChanged" && detail == "selected"))
    return kAXSelectedChildrenChangedNotification;
  if (member != "StateChanged") return nullptr;
  if (detail == "focused") return on ? kAXFocusedUIElementChangedNotification : nullptr;
  if (detail == "expanded") return on ? kAXRowExpandedNotification : kAXRowCollapsedNotification;
  *menu = detail == "showing";
  if (*menu) return on ? kAXMenuOpenedNotification : kAXMenuClosedNotification;
  return nullptr;
}

}  // namespace

void AtspiEvents::toldToApplication(const BusEvent& event) {
  AtspiElement* application = remote_.table().find(event.sender, kRootPath);
  bool menu = false;
  const char* notification = notificationOf(event, &menu);
  // Asked first: the watcher's events for single elements make no requests for nobody.
  if (!application || !notification || event.path == kRootPath ||
      !isSubscribedTo(notification, [&](const Element& element) { return &element == application; }))
    return;
  Ref<AtspiElement> holdApplication = Ref<AtspiElement>::retain(application);
  Ref<AtspiElement> element = remote_.table().copyElement(event.sender, event.path);
  Role role = Role::kInvalid;
  if (menu && (remote_.role(element.get(), &role) || !isPopupRole(role))) return;
  deliver_(application, notification, element.get());
}

}  // namespace platform::lnx
