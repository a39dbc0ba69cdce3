/*
 * Hands the settings window's description from the shared main user-interface reader to the
 * scenario tools, passing path and error text straight through.
 */
#include "tools/SettingsWindow.h"

#include "platform/common/MainUserInterface.h"

namespace tool {

std::optional<platform::UserInterfaceDescription> readSettingsWindow(const std::string& resourcesPath,
                                                                     std::string& error) {
  return platform::common::readMainUserInterface(resourcesPath, error);
}

}  // namespace tool
