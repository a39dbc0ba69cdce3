#include "tools/SettingsHome.h"

#include <algorithm>
#include <filesystem>

#include "platform/common/FileUserDefaults.h"

namespace tool {

namespace fs = std::filesystem;

std::optional<std::string> settingsHomeInside(const std::string& scenarioFolder, const std::string& home) {
  std::error_code error;
  const fs::path folder = fs::canonical(scenarioFolder.empty() ? "." : scenarioFolder, error);
  if (error) return std::nullopt;
  const fs::path settingsHome = folder / home;
  // The file itself may be a link that leads out, to a file not there yet: the store writes
  // through it all the same.
  constexpr int kMostLinks = 40;
  fs::path file = fs::weakly_canonical(settingsHome / platform::common::FileUserDefaults::kFileName, error);
  std::error_code missing;  // a file not there is no link
  for (int link = 0; !error && fs::is_symlink(fs::symlink_status(file, missing)); ++link) {
    if (link == kMostLinks) return std::nullopt;
    const fs::path target = fs::read_symlink(file, error);
    if (!error) file = fs::weakly_canonical(file.parent_path() / target, error);
  }
  if (error) return std::nullopt;
  auto [inFolder, inFile] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  if (inFolder != folder.end() || inFile == file.end()) return std::nullopt;
  return settingsHome.string();
}

}  // namespace tool
