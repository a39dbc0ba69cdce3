#pragma once
// The main user-interface resource, "MainMenu.ui" in a bundle's resources folder, as the
// settings-window loader and the scenario player read it.

#include <optional>
#include <string>

#include "platform/base/UserInterface.h"

namespace platform::common {

// "<resourcesPath>/MainMenu.ui".
std::string mainUserInterfacePath(const std::string& resourcesPath);
// The description in "<resourcesPath>/MainMenu.ui"; none, with `error` naming the file and
// saying why, when it is missing, unreadable or malformed.
std::optional<UserInterfaceDescription> readMainUserInterface(const std::string& resourcesPath, std::string& error);

}  // namespace platform::common
