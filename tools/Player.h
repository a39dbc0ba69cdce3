#pragma once
// Plays a scenario: the whole application, started through its main, on a simulated desktop
// whose file manager and user follow the scenario's steps, each at its time. Everything the
// desktop would show is handed to the sink as it happens.

#include <functional>
#include <string>

#include "tools/Scenario.h"
#include "tools/Transcript.h"

namespace tool {

struct PlayOptions {
  bool realTime = false;      // wall-clock waits instead of simulated time
  double speed = 1.0;         // simulated seconds per real second, in real time
  std::string settingsHome;   // the folder of the settings file; must be given
  std::string resourcesPath;  // the folder holding MainMenu.ui and the .lproj folders
};

using HappeningSink = std::function<void(const Happening&)>;

// The application's result. Once per process only: the application registers its default
// settings in its class initialisation, which runs once.
int play(const Scenario& scenario, const PlayOptions& options, const HappeningSink& sink);

}  // namespace tool
