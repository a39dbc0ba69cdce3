#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CopyWindowProfile.h"
#include "app/TarnwickMain.h"
#include "platform/base/CommandLine.h"

#ifdef TARNWICK_LINUX
#include "platform/common/ResourcesFolder.h"
#include "platform/linux/LinuxConfigFolder.h"
#include "platform/linux/LinuxSystem.h"
#include "platform/linux/LinuxWords.h"
#include "platform/linux/SliceAllocation.h"
#endif

namespace {

// Marks a text for the translations' catalogue (po/), as the Linux backend's texts are.
constexpr const char* marked(const char* text) { return text; }

constexpr const char* kHelp = marked(
    "usage: tarnwick [--help | --version]\n"
    "Tells how a file copy in the file manager is going: watches its copy window through the\n"
    "desktop's accessibility service and posts a notification at a set interval while it runs\n"
    "and one when it ends. Started again while it runs, it shows the running one's settings\n"
    "window and ends.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Environment:\n"
    "  TARNWICK_RESOURCES                the folder of the user-interface resources\n"
    "  TARNWICK_APPLICATION_IDENTIFIERS  EXECUTABLE=IDENTIFIER,... which running executable\n"
    "                                    stands for which application identifier\n"
    "\n"
    "Example:\n"
    "  tarnwick &\n");

#ifdef TARNWICK_LINUX
// The help in the user's language.
std::string help() { return platform::lnx::translated(kHelp); }

// A variable that is set but empty counts as unset: with TARNWICK_RESOURCES= the fallback is used.
std::string environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

int runOnLinux(int argc, char* argv[]) {
  platform::lnx::LinuxSystemOptions options;
  options.resourcesPath = environment("TARNWICK_RESOURCES", platform::common::resourcesFolder(TARNWICK_RESOURCES));
  // Which executable stands for which identifier: the tests' fixture stands for a file manager.
  options.identifierMapping = environment("TARNWICK_APPLICATION_IDENTIFIERS", "");
  std::string problem;
  std::unique_ptr<platform::lnx::LinuxSystem> system = platform::lnx::LinuxSystem::start(options, &problem);
  if (!system) {
    std::fprintf(stderr, "tarnwick: %s\n", problem.c_str());
    return 1;
  }
  // A second start shows the running one's settings window and ends, as on a desktop with a Dock.
  if (!system->claimSingleInstance(&problem)) {
    if (problem.empty()) return 0;
    std::fprintf(stderr, "tarnwick: %s\n", problem.c_str());
    return 1;
  }
  if (!system->accessibilityProblem().empty())
    std::fprintf(stderr, "tarnwick: %s\n", system->accessibilityProblem().c_str());
  loadCopyWindowProfiles({platform::common::profilesFolder(TARNWICK_RESOURCES, TARNWICK_PROFILES),
                          platform::lnx::userConfigFolder() + "/tarnwick/profiles"});
  return TarnwickMain(argc, argv);
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
#ifdef TARNWICK_LINUX
  platform::lnx::allocateSlicesWithMalloc(argv);
  platform::lnx::useTheDesktopsLanguage(platform::common::localeFolder(TARNWICK_RESOURCES, TARNWICK_LOCALE));
  const std::string shownHelp = help();
#else
  const std::string shownHelp = kHelp;
#endif
  // Answered before any backend starts, so they work without a desktop.
  if (argc > 1) {
    std::optional<int> answered = platform::answerStandardOption(argv[1], "tarnwick", shownHelp);
    return answered ? *answered : platform::rejectArgument("tarnwick", argv[1]);
  }
#ifdef TARNWICK_LINUX
  return runOnLinux(argc, argv);
#else
  return TarnwickMain(argc, argv);
#endif
}
