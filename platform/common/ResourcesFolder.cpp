/*
 * Chooses between installed folders and build-tree ones from the executable's path.
 * resourcesFolder decides by looking for the user-interface file. localeFolder and profilesFolder
 * call it and compare its answer with the build-tree folder, so the three agree when given the
 * same arguments.
 */
#include "platform/common/ResourcesFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/common/MainUserInterface.h"

namespace platform::common {

std::string runningExecutable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

namespace {

// The two parent steps drop the program's name and then its folder: /usr/bin/app with "locale"
// gives /usr/share/locale.
std::string besideExecutable(const std::string& executable, const char* folder) {
  return (std::filesystem::path(executable).parent_path().parent_path() / "share" / folder).lexically_normal().string();
}

}  // namespace

std::string resourcesFolder(const std::string& buildTreeResources, const std::string& executable) {
  if (executable.empty()) return buildTreeResources;
  const std::string installed = besideExecutable(executable, "tarnwick");
  std::error_code error;
  // With an error_code the lookup does not throw; a path that cannot be examined counts as not
  // installed.
  return std::filesystem::is_regular_file(mainUserInterfacePath(installed), error) ? installed : buildTreeResources;
}

std::string localeFolder(const std::string& buildTreeResources, const std::string& buildTreeLocale,
                         const std::string& executable) {
  return resourcesFolder(buildTreeResources, executable) == buildTreeResources ? buildTreeLocale
                                                                               : besideExecutable(executable, "locale");
}

std::string profilesFolder(const std::string& buildTreeResources, const std::string& buildTreeProfiles,
                           const std::string& executable) {
  const std::string resources = resourcesFolder(buildTreeResources, executable);
  return resources == buildTreeResources ? buildTreeProfiles : resources + "/profiles";
}

}  // namespace platform::common
