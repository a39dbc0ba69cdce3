#include "tools/SettingsWindow.h"

#include "platform/common/SettingsFolder.h"

namespace tool {

std::optional<platform::UserInterfaceDescription> readSettingsWindow(const std::string& resourcesPath,
                                                                     std::string& error) {
  const std::string path = resourcesPath + "/MainMenu.ui";
  std::string text;
  if (platform::common::readWholeFile(path, text) != platform::common::FileRead::Read) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  platform::UserInterfaceDescription description = platform::parseUserInterface(text);
  if (!description.error.empty()) {
    error = path + ": " + description.error;
    return std::nullopt;
  }
  return description;
}

}  // namespace tool
