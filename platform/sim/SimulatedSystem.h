#pragma once
// Every simulated service the whole application reaches, on one desktop, each installed
// while the system lives: for tests and tools that run the application end to end. The
// desktop comes first so that it outlives the rest, and the log before the settings store so
// that what the store says when it opens is kept. The application's bundle and the file
// manager's bundle exist as folders with icons.

#include <optional>
#include <string>
#include <vector>

#include "platform/common/FileUserDefaults.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimApplication.h"
#include "platform/sim/SimBundle.h"
#include "platform/sim/SimFiles.h"
#include "platform/sim/SimFinder.h"
#include "platform/sim/SimLog.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimNotifications.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimWorkspace.h"

namespace platform::sim {

struct SimulatedSystem {
  static constexpr const char* kBundlePath = "/Applications/Tarnwick.app";

  // `settingsHome` holds the settings file; `resourcesPath` the user-interface resource and
  // the localised texts.
  SimulatedSystem(const std::string& settingsHome, const std::string& resourcesPath,
                  std::vector<std::string> languages = {"en"})
      : defaults(settingsHome), bundle(std::string(kBundlePath), resourcesPath, std::move(languages)) {
    files.add(kBundlePath, {true, "Tarnwick", true});
    files.add(SimFinder::kBundlePath, {true, "Finder", true});
  }

  Desktop desktop;
  SimLog log;
  SimNotifications notifications;
  SimProcessManager processes{desktop};
  SimWorkspace workspace{desktop, processes};
  common::FileUserDefaults defaults;
  SimBundle bundle;
  SimFiles files;
  SimLoginItems loginItems;
  SimApplication application{desktop};
  SimFinder finder{desktop};
};

}  // namespace platform::sim
