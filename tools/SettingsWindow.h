#pragma once
// The settings window as the main user-interface resource describes it: its controls are
// what a scenario may use and which settings keys it may start from.

#include <optional>
#include <string>

#include "platform/base/UserInterface.h"

namespace tool {

// The description in "<resourcesPath>/MainMenu.ui"; none, with `error` saying why, when the
// file is missing, unreadable or malformed.
std::optional<platform::UserInterfaceDescription> readSettingsWindow(const std::string& resourcesPath,
                                                                     std::string& error);

}  // namespace tool
