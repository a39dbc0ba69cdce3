#pragma once
// The main user-interface resource: a text description of the delegate, the settings
// window and its controls, and the delegate's outlets. One declaration per line; "#" starts
// a comment:
//
//   delegate TarnwickAppDelegate
//   window settings title="Tarnwick"
//   textfield axapiMessage window=settings text="..." color=red
//   checkbox launchAtLogin window=settings title="..." key=LaunchAutomaticallyOnLogin action=changeSetting:
//   field interval window=settings title="..." key=ShowProgressMessageInterval action=changeSetting:
//   enabledBy=showProgress button openPreferences window=settings title="..." action=openUniversalAccessPref: outlet
//   window=settings
//
// Controls write the settings key they name, then send their action to the delegate. A
// control enabledBy a checkbox can be used only while that checkbox is ticked.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UserInterfaceObject {
  std::string kind;  // window, textfield, checkbox, field, button
  std::string name;
  std::string window;
  std::string title;
  std::string text;
  std::string color;
  std::string key;
  std::string action;
  std::string enabledBy;  // the checkbox that enables it; empty when always enabled
};

struct UserInterfaceOutlet {
  std::string outlet;
  std::string object;
};

struct UserInterfaceDescription {
  std::string delegateClass;
  std::vector<UserInterfaceObject> objects;
  std::vector<UserInterfaceOutlet> outlets;
  std::string error;  // "line N: what was expected"; empty when well formed

  const UserInterfaceObject* object(std::string_view name) const;
};

UserInterfaceDescription parseUserInterface(std::string_view text);

}  // namespace platform
