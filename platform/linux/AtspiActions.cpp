// Actions of AT-SPI elements: the Action interface's actions, "click" under the interface's
// name for pressing.

#include "platform/AXNames.h"
#include "platform/linux/AtspiAccessibility.h"

namespace platform::lnx {

namespace {
// Toolkits name actions in any case ("click", "Click").
std::string interfaceName(const std::string& atspiName) {
  // The whole name is compared, ignoring ASCII case: "Click" becomes kAXPressAction, while
  // "clickAncestor" is passed on as it is.
  return g_ascii_strcasecmp(atspiName.c_str(), "click") == 0 ? kAXPressAction : atspiName;
}
}  // namespace

// An element without actions gives success and an empty list, so callers see an error only when
// the request itself failed.
AXError AtspiAccessibility::actionsOf(Element* element, AtspiElement** remote, std::vector<RemoteAction>* actions) {
  AXError error = kAXErrorSuccess;
  if (!(*remote = remoteElement(element, &error))) return error;
  actions->clear();
  std::uint32_t interfaces = 0;
  // The system-wide element passes remoteElement() without a bus name, so it must leave before the
  // first request to a remote object.
  if ((*remote)->isSystemWide()) return kAXErrorSuccess;
  if ((error = remote_->interfaces(*remote, &interfaces))) return error;
  if (!(interfaces & kActionInterface)) return kAXErrorSuccess;
  if ((error = remote_->actions(*remote, actions))) return error;
  // Renamed in place, without sorting or dropping entries: performAction() sends a position in
  // this list as the action's index.
  for (RemoteAction& action : *actions) action.name = interfaceName(action.name);
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::copyActionNames(Element* element, Array** out) {
  AtspiElement* remote = nullptr;
  std::vector<RemoteAction> actions;
  if (AXError error = actionsOf(element, &remote, &actions)) return error;
  Ref<Array> names = Array::createMutable(actions.size());
  for (const RemoteAction& action : actions) names->append(String::create(action.name));
  *out = names.leak();
  return kAXErrorSuccess;
}

AXError AtspiAccessibility::copyActionDescription(Element* element, const String* action, String** out) {
  AtspiElement* remote = nullptr;
  std::vector<RemoteAction> actions;
  if (AXError error = actionsOf(element, &remote, &actions)) return error;
  for (const RemoteAction& candidate : actions) {
    // Compared after renaming, so pressing is found under kAXPressAction and not under "click". If
    // two actions share a name, the first one answers.
    if (candidate.name != action->text()) continue;
    *out = String::create(candidate.description.empty() ? candidate.name : candidate.description).leak();
    return kAXErrorSuccess;
  }
  return kAXErrorActionUnsupported;
}

// The name is turned back into an index: with remote actions "focus" and "Click", a request for
// kAXPressAction matches at 1, and doAction() gets 1.
AXError AtspiAccessibility::performAction(Element* element, const String* action) {
  AtspiElement* remote = nullptr;
  std::vector<RemoteAction> actions;
  if (AXError error = actionsOf(element, &remote, &actions)) return error;
  for (std::size_t index = 0; index < actions.size(); ++index)
    if (actions[index].name == action->text()) return remote_->doAction(remote, static_cast<int>(index));
  // Also the answer for the system-wide element and for elements without the Action interface,
  // whose lists are empty.
  return kAXErrorActionUnsupported;
}

}  // namespace platform::lnx
