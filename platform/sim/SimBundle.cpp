/*
 * Keeps the path, folder and languages it is given, and creates a string from the path at each
 * request, or returns null without one.
 */
#include "platform/sim/SimBundle.h"

namespace platform::sim {

SimBundle::SimBundle(std::optional<std::string> bundlePath, std::string resourcesPath,
                     std::vector<std::string> preferredLanguages)
    : bundlePath_(std::move(bundlePath)),
      resourcesPath_(std::move(resourcesPath)),
      languages_(std::move(preferredLanguages)) {}

Ref<String> SimBundle::bundlePath() { return bundlePath_ ? String::create(*bundlePath_) : nullptr; }

}  // namespace platform::sim
