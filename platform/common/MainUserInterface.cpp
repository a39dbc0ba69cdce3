/*
 * Loads and parses the user-interface resource, turning a read failure or a parse error into one
 * message that starts with the path.
 */
#include "platform/common/MainUserInterface.h"

#include "platform/common/SettingsFolder.h"

namespace platform::common {

std::string mainUserInterfacePath(const std::string& resourcesPath) { return resourcesPath + "/MainMenu.ui"; }

std::optional<UserInterfaceDescription> readMainUserInterface(const std::string& resourcesPath, std::string& error) {
  const std::string path = mainUserInterfacePath(resourcesPath);
  std::string text;
  if (readWholeFile(path, text) != FileRead::Read) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  UserInterfaceDescription description = parseUserInterface(text);
  // The parser reports trouble inside its result, so a description with an error is dropped here
  // and callers receive only well-formed ones.
  if (!description.error.empty()) {
    error = path + ": " + description.error;
    return std::nullopt;
  }
  return description;
}

}  // namespace platform::common
