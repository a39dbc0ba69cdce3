/*
 * Builds two one-line texts from the profiles and the running applications. The first lists the
 * profiles and takes those running from the copy watcher; the second asks the platform for running
 * file managers and keeps those without a profile.
 */
#include "app/FileManagersMessage.h"

#include <algorithm>

#include "app/CopyWatcher.h"
#include "app/CopyWindowProfile.h"
#include "platform/Workspace.h"

namespace {

std::string joined(const std::string& list, const std::string& name) {
  return list.empty() ? name : list + ", " + name;
}

}  // namespace

std::string fileManagersMessage() {
  std::string followed, running;
  // The watcher knows what runs: asking the accessibility service again at each launch would
  // cost a request to every application on the bus.
  std::vector<const CopyWindowProfile*> watched = copyWatcher().watchedProfiles();
  // Profiles are told apart by address, here and in the search below, so both lists must refer to
  // the same profile objects.
  for (const CopyWindowProfile& profile : copyWindowProfiles()) {
    if (&profile == &finderProfile()) continue;
    followed = joined(followed, profile.identifier);
    if (std::find(watched.begin(), watched.end(), &profile) != watched.end())
      running = joined(running, profile.identifier);
  }
  if (followed.empty()) return {};
  return "File managers followed: " + followed +
         (running.empty() ? ". None is running." : ". Running: " + running + ".");
}

std::string unfollowedFileManagersMessage() {
  std::string unfollowed;
  for (const platform::RunningApplication& application : platform::runningFileManagers()) {
    const std::string identifier = application.bundleIdentifier ? application.bundleIdentifier->text() : "";
    // The commas around both sides make the duplicate test match whole names: with "pcmanfm-qt"
    // listed, ", pcmanfm," is not found, so "pcmanfm" is still added.
    if (identifier.empty() || isCopyWindowProfileApplication(identifier) ||
        (", " + unfollowed + ",").find(", " + identifier + ",") != std::string::npos)
      continue;
    unfollowed = joined(unfollowed, identifier);
  }
  if (unfollowed.empty()) return {};
  return "Running without a profile, not followed: " + unfollowed +
         ". To follow one, add a profile in ~/.config/tarnwick/profiles/, see docs/profiles.md.";
}
