// The simulated file manager's profile is the simulated desktop's own; every real file
// manager's is a file (profiles/*.json, docs/profiles.md), loaded at start.

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "app/CopyWindowProfile.h"
#include "app/CopyWindowProfileFile.h"
#include "app/CopyWindowProfileLanguages.h"
#include "app/CopyWindowTitles.h"
#include "platform/Log.h"

using namespace platform;

namespace {

CopyWindowProfile finder() {
  CopyWindowProfile profile;
  profile.identifier = "com.apple.finder";
  profile.applicationIdentifiers = {profile.identifier};
  profile.iconPath = "/System/Library/CoreServices/Finder.app";
  profile.titleFromSetting = true;
  profile.guard = CopyWindowGuard::CloseButtonDisabled;
  profile.layout = CopyWindowLayout::ScrollAreaStatusLine;
  profile.scale = ProgressScale::UnitInterval;
  profile.ending = CopyEnding::WindowGoes;
  return profile;
}

std::vector<CopyWindowProfile>& profiles() {
  static std::vector<CopyWindowProfile> all = {finder()};
  return all;
}

std::vector<std::string>& problems() {
  static std::vector<std::string> all;
  return all;
}

// The "*.json" files of `folder` by name; none when it is not a folder.
std::map<std::string, std::string> profileFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    if (entry->path().extension() == ".json") files[entry->path().filename().string()] = entry->path().string();
  return files;
}

}  // namespace

void loadCopyWindowProfiles(const std::vector<std::string>& folders) {
  std::map<std::string, std::string> files;
  for (const std::string& folder : folders)
    for (auto& [name, path] : profileFiles(folder)) files[name] = path;
  std::vector<CopyWindowProfile> loaded;
  problems().clear();
  for (const auto& [name, path] : files) {
    std::string problem;
    std::optional<CopyWindowProfile> profile = readCopyWindowProfile(path, problem);
    if (profile) loaded.push_back(std::move(*profile));
    if (!profile) problems().push_back(problem);
    if (!profile) NSLog("File manager profile refused: %s", {problem});
  }
  std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  loaded.insert(loaded.begin(), finder());
  profiles() = std::move(loaded);
  forgetCompiledTexts();
}

const std::vector<std::string>& copyWindowProfileProblems() { return problems(); }

const std::vector<CopyWindowProfile>& copyWindowProfiles() { return profiles(); }

const CopyWindowProfile& finderProfile() { return copyWindowProfiles().front(); }

void learnLanguagesOf(const CopyWindowProfile& profile, pid_t pid) {
  std::vector<CopyWindowProfile>& all = profiles();
  if (&profile < all.data() || &profile >= all.data() + all.size()) return;
  addLanguagesOf(all[std::size_t(&profile - all.data())], pid);
}

bool isCopyWindowProfileApplication(const std::string& identifier) {
  return std::any_of(copyWindowProfiles().begin(), copyWindowProfiles().end(), [&](const CopyWindowProfile& profile) {
    const auto& ids = profile.applicationIdentifiers;
    return std::find(ids.begin(), ids.end(), identifier) != ids.end();
  });
}
