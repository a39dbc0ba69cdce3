#include "platform/common/ResourcesFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/common/MainUserInterface.h"

namespace platform::common {

std::string resourcesFolder(const std::string& buildTreeResources) {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return buildTreeResources;
  const std::string installed = (executable.parent_path().parent_path() / "share" / "tarnwick").string();
  return std::filesystem::is_regular_file(mainUserInterfacePath(installed), error) ? installed : buildTreeResources;
}

}  // namespace platform::common
