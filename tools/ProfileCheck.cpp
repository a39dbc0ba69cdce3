/*
 * Checks a profile in stages, each resting on the one before: the file is read, its application is
 * found and asked for its process, that process's languages are added, and the windows are
 * compared with the profile's titles and role. The jobs of the first window that matches are then
 * printed with what could be read of them. A stage that fails ends the check with 1, so the output
 * shows how far the profile works.
 */
#include "tools/ProfileCheck.h"

#include <cstdio>

#include "accessibility/UIElementUtilities.h"
#include "app/CopyWindowParts.h"
#include "app/CopyWindowProfileFile.h"
#include "app/CopyWindowProfileLanguages.h"
#include "app/CopyWindowTitles.h"
#include "platform/AXNames.h"

using namespace platform;

namespace {

// A missing attribute and one whose value is not a string both give the empty text, so callers
// cannot tell them from an empty value.
std::string textOf(Element* element, const char* attribute) {
  const String* value = as<String>(UIElementUtilities::valueOfAttribute_ofUIElement(str(attribute), element));
  return value ? value->text() : "";
}

bool isCopyWindow(const CopyWindowProfile& profile, Element* window) {
  const String* title = as<String>(UIElementUtilities::titleOfUIElement(window));
  return isCopyWindowTitle(profile, title) && (profile.role.empty() || textOf(window, kAXRoleAttribute) == profile.role);
}

// Each job's progress and status, as a progress post reads them; whether every one was read.
bool printJobs(const CopyWindowProfile& profile, Element* window) {
  std::vector<CopyJob> jobs = copyJobsOf(profile, window);
  std::printf("jobs found: %zu\n", jobs.size());
  // Finding no jobs counts as a failure, so an empty list ends the command with 1.
  bool allRead = !jobs.empty();
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    CopyJob& job = jobs[i];
    if (!readJob(profile, window, job)) {
      std::printf("job %zu: its progress cannot be read\n", i + 1);
      allRead = false;
      continue;
    }
    const String* status = as<String>(job.lastStatus.get());
    // The percentage is rounded to the nearest whole: 0.256 gives 25.6 + 0.5 = 26.1, cut to 26.
    // The temporary strings behind c_str() live until printf returns, so they must be built inside
    // this call.
    std::printf("job %zu: progress %s, status %s%s\n", i + 1,
                job.fractionKnown ? (std::to_string(int(job.fraction * 100 + 0.5)) + "%").c_str() : "not told",
                status ? ("\"" + status->text() + "\"").c_str() : "not read",
                job.heading.empty() ? "" : (", heading \"" + job.heading + "\"").c_str());
    // A status that was not read fails the check; a progress that is "not told" does not.
    allRead = allRead && status;
  }
  return allRead;
}

}  // namespace

int checkProfile(const std::string& file, const std::string& applicationName,
                 const std::function<Ref<Element>(const std::string&)>& applicationNamed) {
  std::string problem;
  std::optional<CopyWindowProfile> profile = readCopyWindowProfile(file, problem);
  if (!profile) {
    std::fprintf(stderr, "tarnwick-inspect: %s\n", problem.c_str());
    return 1;
  }
  const std::string name = applicationName.empty() ? profile->applicationIdentifiers.front() : applicationName;
  Ref<Element> application = applicationNamed(name);
  pid_t pid = -1;
  if (!application || AXUIElementGetPid(application.get(), &pid) != kAXErrorSuccess) {
    std::fprintf(stderr, "tarnwick-inspect: no application %s\n", name.c_str());
    return 1;
  }
  addLanguagesOf(*profile, pid);
  std::string languages;
  for (const std::string& language : profile->languages) languages += (languages.empty() ? "" : ", ") + language;
  std::printf("profile %s: application %s, process %d, languages: %s\n", file.c_str(), name.c_str(), int(pid),
              languages.empty() ? "none but its untranslated texts" : languages.c_str());
  if (profile->layout != CopyWindowLayout::ProgressBarsAndTextAfter) {
    std::printf("its layout is followed by the watcher only: only its texts were checked\n");
    return 0;
  }
  // Without a window list the loop below does not run, and the check ends as if no copy window
  // were open.
  const Array* windows = as<Array>(UIElementUtilities::valueOfAttribute_ofUIElement(
      str(profile->windowsAreChildren ? kAXChildrenAttribute : kAXWindowsAttribute), application.get()));
  Element* copyWindow = nullptr;
  for (std::size_t i = 0; windows && i < windows->count(); ++i) {
    Element* window = as<Element>(windows->at(i));
    if (!window) continue;
    bool copy = isCopyWindow(*profile, window);
    std::printf("window \"%s\": %s\n", textOf(window, kAXTitleAttribute).c_str(),
                copy ? "a copy window" : "not a copy window");
    // The first match is kept, but the loop goes on so that the remaining windows are listed too.
    if (copy && !copyWindow) copyWindow = window;
  }
  if (!copyWindow) {
    std::printf("no copy window found: start a copy, or check \"titles\", \"titleFormats\" and \"role\"\n");
    return 1;
  }
  return printJobs(*profile, copyWindow) ? 0 : 1;
}
