/*
 * Answers questions about running applications from the simulated desktop, and turns requests to
 * open, reveal or launch into entries in lists, without starting or showing anything. Queries look
 * at the desktop on each call and build new descriptions, so no answer is cached here. The
 * requests append in call order and report success every time; a launch recorded here does not by
 * itself make an application appear in the queries.
 */
#include "platform/sim/SimWorkspace.h"

#include <algorithm>

namespace platform::sim {

namespace {

RunningApplication describe(const Application& application) {
  const AppInfo& info = application.info;
  // An application without a bundle path gets a null URL, not one made from an empty path.
  return {application.pid, String::create(info.bundleIdentifier),
          info.bundlePath.empty() ? nullptr : URL::fileURL(info.bundlePath, true), String::create(info.name)};
}

}  // namespace

// A pid the desktop does not know and one whose application has stopped running both give null, so
// callers need one check.
const Application* SimWorkspace::running(pid_t pid) const {
  const Application* application = desktop_.application(pid);
  return application && application->running ? application : nullptr;
}

std::vector<RunningApplication> SimWorkspace::runningApplicationsWithBundleIdentifier(const String* bundleIdentifier) {
  std::vector<RunningApplication> found;
  // Goes on after a match, as several processes may share an identifier.
  for (const Application* application : desktop_.runningApplications())
    if (application->info.bundleIdentifier == bundleIdentifier->text()) found.push_back(describe(*application));
  return found;
}

std::vector<RunningApplication> SimWorkspace::runningFileManagers() {
  std::vector<RunningApplication> found;
  for (const Application* application : desktop_.runningApplications()) {
    const std::vector<std::string>& categories = application->info.categories;
    if (std::find(categories.begin(), categories.end(), "FileManager") != categories.end())
      found.push_back(describe(*application));
  }
  return found;
}

std::optional<RunningApplication> SimWorkspace::runningApplicationWithProcessIdentifier(pid_t pid) {
  const Application* application = running(pid);
  return application ? std::optional(describe(*application)) : std::nullopt;
}

Ref<Dictionary> SimWorkspace::activeApplication() {
  const Application* application = running(processes_.frontProcess());
  if (!application) return nullptr;
  Ref<Dictionary> description = Dictionary::create(4);
  description->set("NSApplicationProcessIdentifier", Number::integer(application->pid));
  description->set("NSApplicationBundleIdentifier", String::create(application->info.bundleIdentifier));
  description->set("NSApplicationName", String::create(application->info.name));
  // Set even when the path is empty, whereas describe gives a null URL then.
  description->set("NSApplicationPath", String::create(application->info.bundlePath));
  return description;
}

bool SimWorkspace::openURL(const URL* url) {
  openedURLs_.push_back(url->text());
  return true;
}

bool SimWorkspace::selectFile_inFileViewerRootedAtPath(const String* path, const String* rootPath) {
  selectedFiles_.push_back({path->text(), rootPath ? rootPath->text() : std::string()});
  return true;
}

bool SimWorkspace::launchApplication(const String* applicationName) {
  launchedApplications_.push_back(applicationName->text());
  return true;
}

Ref<Data> SimWorkspace::iconTIFFForFile(const String* path) {
  std::vector<std::uint8_t> bytes{'I', 'I', 42, 0};
  // For the path "/a" the result is six bytes: the four above and the two of the path.
  bytes.insert(bytes.end(), path->text().begin(), path->text().end());
  return Data::create(std::move(bytes));
}

}  // namespace platform::sim
