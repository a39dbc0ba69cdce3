#pragma once
// The simulated main bundle: a bundle path that may be missing, the folder of localised
// texts (the project's resources/ folder in tests and tools) and the user's preferred
// languages, all settable. Installed as the bundle service while it lives.

#include <optional>
#include <string>
#include <vector>

#include "platform/Bundle.h"

namespace platform::sim {

class SimBundle final : public BundleService {
 public:
  SimBundle(std::optional<std::string> bundlePath, std::string resourcesPath,
            std::vector<std::string> preferredLanguages = {"en"});
  SimBundle(const SimBundle&) = delete;
  SimBundle& operator=(const SimBundle&) = delete;

  void setBundlePath(std::optional<std::string> path) { bundlePath_ = std::move(path); }
  void setPreferredLanguages(std::vector<std::string> languages) { languages_ = std::move(languages); }

  Ref<String> bundlePath() override;
  std::string resourcesPath() override { return resourcesPath_; }
  std::vector<std::string> preferredLanguages() override { return languages_; }

 private:
  std::optional<std::string> bundlePath_;
  std::string resourcesPath_;
  std::vector<std::string> languages_;
  Installed<BundleService> installation_{*this};
};

}  // namespace platform::sim
