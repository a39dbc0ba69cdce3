#pragma once
// The main bundle on Linux, where there are no bundles: Tarnwick's own folder of resources
// stands for it. Once installed that is "../share/tarnwick" beside the executable; in the
// build tree, where nothing is there, the project's resources/ folder that the build names.
// The preferred languages come from the locale variables, as gettext reads them.

#include <string>
#include <vector>

#include "platform/Bundle.h"

namespace platform::lnx {

// The locale variables, each empty when unset.
struct LocaleVariables {
  std::string language;  // LANGUAGE: a list separated by ":"
  std::string all;       // LC_ALL
  std::string messages;  // LC_MESSAGES
  std::string lang;      // LANG

  static LocaleVariables fromEnvironment();
};

// The languages of the first variable set among LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in
// the bundle's form ("fr_CA.UTF-8@euro" is "fr-CA"); "C" and "POSIX" name none. English when
// no language is named.
std::vector<std::string> preferredLanguages(const LocaleVariables& variables);

class LinuxBundle final : public BundleService {
 public:
  // `resourcesPath`: the resources folder (common::resourcesFolder finds it; empty: none).
  LinuxBundle(std::string resourcesPath, std::vector<std::string> languages)
      : resourcesPath_(std::move(resourcesPath)), languages_(std::move(languages)) {}

  // The resources folder; null when there is none.
  Ref<String> bundlePath() override;
  std::string resourcesPath() override { return resourcesPath_; }
  std::vector<std::string> preferredLanguages() override { return languages_; }

 private:
  std::string resourcesPath_;
  std::vector<std::string> languages_;
};

}  // namespace platform::lnx
