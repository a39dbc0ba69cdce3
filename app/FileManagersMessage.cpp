#include "app/FileManagersMessage.h"

#include "app/CopyWindowProfile.h"
#include "platform/Workspace.h"

using namespace platform;

namespace {

bool runs(const CopyWindowProfile& profile) {
  for (const std::string& identifier : profile.applicationIdentifiers)
    if (!runningApplicationsWithBundleIdentifier(String::create(identifier).get()).empty()) return true;
  return false;
}

std::string joined(const std::string& list, const std::string& name) {
  return list.empty() ? name : list + ", " + name;
}

}  // namespace

std::string fileManagersMessage() {
  std::string followed, running;
  for (const CopyWindowProfile& profile : copyWindowProfiles()) {
    if (&profile == &finderProfile()) continue;
    followed = joined(followed, profile.identifier);
    if (runs(profile)) running = joined(running, profile.identifier);
  }
  return "File managers followed: " + followed +
         (running.empty() ? ". None is running." : ". Running: " + running + ".");
}
