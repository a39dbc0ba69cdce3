#pragma once
// A scenario: what the file manager and the user do, and when, in one run of the application
// on the simulated desktop. Read from a small text format, one item per line, "#" starting a
// comment outside quotes:
//
//   access on                 # assistive access at start: on (the default) or off
//   finder running            # the file manager at start: running (the default) or stopped
//   home "settings"           # the settings home, relative to the scenario's folder
//   setting ShowProgressMessageInterval 10     # a starting setting: a key a control writes
//
//   0       open w1 lines "Copying 2 items" "Preparing…" progress 0
//   6.5     status w1 "About a minute"
//   1:02    close w1
//
// Start items come before the first step. A step begins with its time (seconds, or m:ss,
// or h:mm:ss, with an optional fraction), never earlier than the step before. Steps:
//   finder launch | finder quit | finder relaunch
//   open NAME [title TEXT] [close enabled|disabled] [lines TEXT...] [progress NUMBER|none]
//   status NAME TEXT            the second status line
//   line NAME N TEXT            status line N, from 1
//   progress NAME NUMBER
//   close-button NAME enabled|disabled
//   close NAME
//   click N                     the user clicks the Nth notification posted, from 1
//   reopen                      the user opens the running application again
//   use CONTROL [VALUE]         a settings-window control: writes its key, sends its action
// Values: true, false, integers, decimals, "text" (escapes \" \\ \n \t).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/UserInterface.h"
#include "platform/sim/SimFinder.h"

namespace tool {

using Literal = std::variant<bool, std::int64_t, double, std::string>;

struct StartingSetting {
  std::string key;
  Literal value;
};

enum class Command : std::uint8_t {
  LaunchFinder,
  QuitFinder,
  RelaunchFinder,
  Open,
  SetLine,
  SetProgress,
  SetCloseButton,
  Close,
  Click,
  Reopen,
  Use,
};

// One step; only the members its command names are meaningful.
struct Step {
  double time = 0;
  int line = 0;        // in the scenario file
  std::string source;  // the command as written, without time and comment
  Command command = Command::Reopen;
  std::string window;                    // Open, SetLine, SetProgress, SetCloseButton, Close
  platform::sim::CopyWindow copyWindow;  // Open
  std::size_t statusLine = 0;            // SetLine, from 0
  std::string text;                      // SetLine
  double progress = 0;                   // SetProgress
  bool enabled = false;                  // SetCloseButton
  std::size_t notification = 0;          // Click, from 0
  std::string control;                   // Use
  std::optional<Literal> value;          // Use
};

struct Scenario {
  bool accessEnabled = true;
  bool finderRunning = true;
  std::optional<std::string> settingsHome;  // as written
  std::vector<StartingSetting> settings;
  std::vector<Step> steps;
};

struct ScenarioRead {
  std::optional<Scenario> scenario;  // none when the text has errors
  std::vector<std::string> errors;   // "file:line: what was expected", in line order
};

// Reads `text`, checking everything that can be known before a run: syntax, commands,
// times in order, windows that exist when named, and controls and settings keys that the
// settings window `controls` offers. Pure: reads nothing else.
ScenarioRead readScenario(std::string_view text, std::string_view fileName,
                          const std::vector<platform::UserInterfaceObject>& controls);

}  // namespace tool
