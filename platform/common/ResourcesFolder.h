#pragma once
// Where a command finds the application's resources and translations: beside an installed executable under
// any prefix, or, run from the build tree, the source tree's folder it was built with.

#include <string>

namespace platform::common {

// The running program's absolute path (/proc/self/exe); empty when it cannot be read.
std::string runningExecutable();

// "<executable's folder>/../share/tarnwick" when it holds the user-interface resource, else
// `buildTreeResources`.
std::string resourcesFolder(const std::string& buildTreeResources, const std::string& executable = runningExecutable());

// "<executable's folder>/../share/locale" where the resources are installed beside it, else
// `buildTreeLocale`, where the build puts the translations it makes.
std::string localeFolder(const std::string& buildTreeResources, const std::string& buildTreeLocale,
                         const std::string& executable = runningExecutable());

// "<executable's folder>/../share/tarnwick/profiles" where the resources are installed beside
// it, else `buildTreeProfiles`, the source tree's file-manager profiles.
std::string profilesFolder(const std::string& buildTreeResources, const std::string& buildTreeProfiles,
                           const std::string& executable = runningExecutable());

}  // namespace platform::common
