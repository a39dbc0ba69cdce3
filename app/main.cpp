#include "app/TarnwickMain.h"

#ifdef TARNWICK_LINUX
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/LinuxSystem.h"

namespace {

std::string environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

int main(int argc, char* argv[]) {
  platform::lnx::LinuxSystemOptions options;
  options.resourcesPath = environment("TARNWICK_RESOURCES", TARNWICK_RESOURCES);
  // Which executable stands for which identifier, for tests until the copy-window profiles exist.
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
  return TarnwickMain(argc, argv);
}
#else
int main(int argc, char* argv[]) { return TarnwickMain(argc, argv); }
#endif
