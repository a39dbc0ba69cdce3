// Actions of AT-SPI elements: the Action interface's actions, under the interface's names
// where it has one for what the toolkit's action does.

#include <algorithm>

#include "platform/AXNames.h"
#include "platform/linux/AtspiAccessibility.h"

namespace platform::lnx {

namespace {

struct ActionEntry {
  const char* toolkitName;
  const char* axName;
};

// GTK's and Qt's names; a toggle button's and a check box's toggling is their press.
constexpr ActionEntry kActions[] = {
    {"click", kAXPressAction},        {"press", kAXPressAction},        {"toggle", kAXPressAction},
    {"activate", kAXConfirmAction},   {"showmenu", kAXShowMenuAction},  {"menu", kAXShowMenuAction},
    {"increase", kAXIncrementAction}, {"decrease", kAXDecrementAction},
};

// Toolkits name actions in any case ("click", "Click", "Press").
const char* interfaceName(const std::string& toolkitName) {
  for (const ActionEntry& entry : kActions)
    if (g_ascii_strcasecmp(toolkitName.c_str(), entry.toolkitName) == 0) return entry.axName;
  return nullptr;
}

// An element whose toolkit gives two actions one meaning keeps the second under its own name,
// so that each name performs one action.
void nameForInterface(std::vector<RemoteAction>* actions) {
  for (auto action = actions->begin(); action != actions->end(); ++action) {
    const char* name = interfaceName(action->name);
    bool taken = name && std::any_of(actions->begin(), action,
                                     [&](const RemoteAction& earlier) { return earlier.name == name; });
    if (name && !taken) action->name = name;
  }
}

}  // namespace

AXError AtspiAccessibility::actionsOf(Element* element, AtspiElement** remote, std::vector<RemoteAction>* actions) {
  AXError error = kAXErrorSuccess;
  if (!(*remote = remoteElement(element, &error))) return error;
  actions->clear();
  std::uint32_t interfaces = 0;
  if ((*remote)->isSystemWide()) return kAXErrorSuccess;
  if ((error = remote_->interfaces(*remote, &interfaces))) return error;
  if (!(interfaces & kActionInterface)) return kAXErrorSuccess;
  if ((error = remote_->actions(*remote, actions))) return error;
  nameForInterface(actions);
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
