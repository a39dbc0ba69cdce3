#pragma once
// Turns the accessibility bus's events, which come per event type for all applications,
// into the interface's notifications about single elements, each ending in one call of
// `deliver(target, notification, subject)`:
// - AXWindowCreated (target: the application) from window:create, and synthesised for the
//   windows an application showed before its main loop ran, which announce themselves only
//   by the desktop's children-changed:add;
// - AXValueChanged from a value change, or from a label's text change, which arrives as
//   delete, insert and name change and is delivered once;
// - AXUIElementDestroyed from window:destroy and state-changed:defunct (value 1), and
//   synthesised for every element of an application that leaves the desktop;
// - for a top-level (an application's child) that a toolkit shows and hides rather than
//   creates and destroys (Qt), AXWindowCreated from state-changed:showing 1 and
//   AXUIElementDestroyed from state-changed:showing 0;
// - AXResized from bounds-changed, of an element someone holds (GTK 4 tells only of
//   elements a client has read);
// - AXLayoutChanged (target: a watched window) from children-changed, state-changed:showing and
//   new heights below it (AtspiLayout.h).
// Listeners are registered with the registry when some subscription needs them, and ended
// when the observers say so (keepOnly). The events, the desktop's too, come through
// AtspiEventsIntake.h, which drops on the bus's thread what nobody holds.

#include <gio/gio.h>

#include <functional>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/AXError.h"
#include "platform/linux/AtspiEventsIntake.h"
#include "platform/linux/AtspiLayout.h"
#include "platform/linux/AtspiRemote.h"
#include "platform/linux/GMainRunLoop.h"

namespace platform::lnx {

class AtspiEvents {
 public:
  using Deliver = AtspiLayout::Deliver;

  AtspiEvents(AtspiRemote& remote, GMainRunLoop& runLoop, Deliver deliver);
  ~AtspiEvents();
  AtspiEvents(const AtspiEvents&) = delete;
  AtspiEvents& operator=(const AtspiEvents&) = delete;

  // Whether the translation knows the notification.
  static bool knows(const std::string& notification);
  // The notifications the translation makes, each a kind of subscription.
  static const std::vector<std::string>& notifications();
  // Registers what `notification` needs that is not registered yet; `busName`'s
  // application has heard of the registration when this returns.
  AXError listen(const std::string& notification, const std::string& busName);
  // Ends every listener that none of `needed` (notifications still subscribed to) needs.
  void keepOnly(const std::vector<std::string>& needed);
  // The windows whose structure is watched.
  AtspiLayout& layout() { return layout_; }

 private:
  struct SignalKey {
    const char* interface;
    const char* member;
    bool operator<(const SignalKey& other) const;
  };
  void translate(const BusEvent& event);
  void applicationAdded(const std::string& busName);
  void applicationRemoved(const std::string& busName);
  void windowShown(const std::string& busName, const std::string& path);
  void topLevelShowing(const std::string& busName, const std::string& path, bool showing);
  void destroyed(AtspiElement* element);
  // Value changes of one element within a moment are one notification.
  void valueChanged(AtspiElement* element);
  bool isLabel(AtspiElement* element);
  // What changed in an application, told to its element as the interface tells an observer
  // of the application: names, values and text, mapped states, selections, menus.
  void toldToApplication(const BusEvent& event);

  AtspiRemote& remote_;
  GMainRunLoop& runLoop_;
  Deliver deliver_;
  AtspiLayout layout_;
  AtspiEventsIntake intake_;
  GCancellable* cancellable_;
  std::set<std::string> registered_;       // event types the registry sends us
  std::set<SignalKey> taken_;              // signals the intake takes
  std::vector<Ref<AtspiElement>> pendingValues_;
  // Timers hold it weakly: one that fires after the translation is gone does nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace platform::lnx
