/*
 * Locates, reads and parses the main user-interface resource, turning a failed read or parse into
 * an empty result and an error that starts with the file's path.
 */
#include "platform/common/MainUserInterface.h"

#include "platform/Bundle.h"
#include "platform/base/RegularFile.h"

namespace platform::common {

std::string mainUserInterfacePath(const std::string& resourcesPath) { return resourcesPath + "/MainMenu.ui"; }

// `error` is left as it was on success, so the result, not the text, tells whether the read
// worked.
std::optional<UserInterfaceDescription> readMainUserInterface(const std::string& resourcesPath, std::string& error) {
  const std::string path = mainUserInterfacePath(resourcesPath);
  std::string text, reason;
  switch (readRegularFile(path, kMostResourceBytes, text, reason)) {
    case FileRead::Read:
      break;
    case FileRead::Missing:
      error = path + ": cannot be read";
      return std::nullopt;
    case FileRead::TooLarge:
    case FileRead::Failed:
      error = path + ": cannot be read: " + reason;
      return std::nullopt;
  }
  UserInterfaceDescription description = parseUserInterface(text);
  if (!description.error.empty()) {
    error = path + ": " + description.error;
    return std::nullopt;
  }
  return description;
}

}  // namespace platform::common
