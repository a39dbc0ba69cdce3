#pragma once
// A scenario: what the file manager, other applications, the desktop and the user do, and
// when, in one run of the application on the simulated desktop. Read from a small text
// format, one item per line, "#" starting a comment outside quotes:
//
//   access on                 # assistive access at start: on (the default) or off
//   finder running            # the file manager at start: running (the default) or stopped
//   home "settings"           # the settings home, inside the scenario's folder
//   setting ShowProgressMessageInterval 10     # a starting setting: a key a control writes
//   open w0 progress 0.4      # a copy window open before the application starts, as below
//
//   0       open w1 lines "Copying 2 items" "Preparing…" progress 0
//   6.5     status w1 "About a minute"
//   1:02    close w1
//
// Start items come before the first step. A step begins with its time (seconds, or m:ss,
// or h:mm:ss, with an optional fraction), never earlier than the step before. Steps:
//   finder launch | finder quit | finder relaunch | finder crash | finder hang SECONDS
//   open NAME [title TEXT] [close enabled|disabled] [lines TEXT...] [progress NUMBER|none]
//             [late SECONDS]    announced at once, its title and parts SECONDS later
//   status NAME TEXT            the second status line
//   line NAME N TEXT            status line N, from 1
//   progress NAME NUMBER
//   close-button NAME enabled|disabled
//   close NAME
//   retitle NAME TEXT
//   click N                     the user clicks the Nth notification posted, from 1
//   reopen                      the user opens the running application again
//   use CONTROL [VALUE]         a settings-window control: writes its key, sends its action
//   access on|off               access for assistive devices turned on or off
//   deliver duplicated | deliver delayed SECONDS | deliver reordered N | deliver normal
//   fail REQUEST NAME|any [WINDOW] [times N]    a request fails with cannot-complete
//   hang WINDOW SECONDS         the window stops answering
//   app launch BUNDLE-ID TEXT | app quit BUNDLE-ID      another application
// Values: true, false, integers, decimals, "text" (escapes \" \\ \n \t).

#include <array>
#include <bit>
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

// Past these a file is surely no scenario; they also keep a hostile one's cost bounded.
constexpr std::size_t kMostScenarioBytes = std::size_t(64) << 20;
constexpr std::size_t kMostLineBytes = std::size_t(64) << 10;
// Messages for bad lines past these many are counted, not shown.
constexpr std::size_t kMostMessages = 20;

using Literal = std::variant<bool, std::int64_t, double, std::string>;

struct StartingSetting {
  std::string key;
  Literal value;
};

// `size` bytes from `offset` of Scenario::text.
struct TextSpan {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// A number kept 4-byte aligned, so that no action needs 8-byte alignment and a step stays 40
// bytes: a long scenario holds millions of steps.
class PackedNumber {
 public:
  PackedNumber(double value = 0) : halves_(std::bit_cast<std::array<std::uint32_t, 2>>(value)) {}
  operator double() const { return std::bit_cast<double>(halves_); }

 private:
  std::array<std::uint32_t, 2> halves_;
};

// What each command does, with only its own data. A window is its number in
// Scenario::windowNames; status lines and notifications count from 0.
struct LaunchFinder {};
struct QuitFinder {};
struct RelaunchFinder {};
struct Open {
  std::uint32_t window;
  std::uint32_t copyWindow;  // in Scenario::copyWindows
};
struct SetLine {
  std::uint32_t window;
  std::uint32_t statusLine;
  TextSpan text;
};
struct SetProgress {
  std::uint32_t window;
  PackedNumber progress;
};
struct SetCloseButton {
  std::uint32_t window;
  bool enabled;
};
struct Close {
  std::uint32_t window;
};
struct Click {
  std::uint32_t notification;
};
struct Reopen {};
struct Use {
  std::uint32_t use;  // in Scenario::uses
};
// The file manager ends without destroying its elements.
struct CrashFinder {};
struct HangFinder {
  PackedNumber seconds;
};
struct SwitchAccess {
  bool enabled;
};
struct Retitle {
  std::uint32_t window;
  TextSpan title;
};
enum class DeliveryChange : std::uint8_t { Duplicated, Delayed, Reordered, Normal };
struct Deliver {
  DeliveryChange change;
  std::uint32_t count;   // reordered: the notifications in a batch
  PackedNumber seconds;  // delayed
};
struct Fail {
  std::uint32_t failure;  // in Scenario::failures
};
struct Hang {
  std::uint32_t window;
  PackedNumber seconds;
};
struct LaunchApplication {
  std::uint32_t application;  // in Scenario::applications
};
struct QuitApplication {
  std::uint32_t application;
};
using Action = std::variant<LaunchFinder, QuitFinder, RelaunchFinder, Open, SetLine, SetProgress, SetCloseButton, Close,
                            Click, Reopen, Use, CrashFinder, HangFinder, SwitchAccess, Retitle, Deliver, Fail, Hang,
                            LaunchApplication, QuitApplication>;

struct Step {
  double time = 0;
  TextSpan source;         // the command as written, without time and comment
  std::uint32_t line = 0;  // in the scenario file, which is too short for more
  Action action;
};
static_assert(sizeof(Step) <= 40, "a long scenario holds millions of steps");

struct ControlUse {
  std::string control;
  std::optional<Literal> value;  // none for a button
};

// A request that fails with cannot-complete.
struct ScriptedFailure {
  platform::sim::Request request;
  std::string name;                     // the attribute, action or notification; empty: any
  std::optional<std::uint32_t> window;  // the element; none: any
  std::size_t times = platform::sim::Desktop::kAlways;
};

struct Scenario {
  bool accessEnabled = true;
  bool finderRunning = true;
  std::optional<std::string> settingsHome;  // as written: relative, without ".."
  std::size_t settingsHomeLine = 0;
  std::vector<StartingSetting> settings;
  std::vector<Open> startWindows;  // open before the application starts
  std::vector<Step> steps;
  std::vector<std::string> windowNames;
  std::vector<platform::sim::CopyWindow> copyWindows;  // what "open" items open
  std::vector<ControlUse> uses;
  std::vector<ScriptedFailure> failures;
  std::vector<platform::sim::AppInfo> applications;  // what "app launch" steps launch
  // The scenario's text as read, then the texts whose escapes were undone: steps point into it.
  std::string text;

  std::string_view textOf(TextSpan span) const { return std::string_view(text).substr(span.offset, span.size); }
};

struct ScenarioRead {
  std::optional<Scenario> scenario;  // none when the text has errors
  // "file:line: what was expected", in line order; past kMostMessages, one "file: and N more"
  std::vector<std::string> errors;
};

// Reads `text`, checking everything that can be known before a run: syntax, commands,
// times in order, windows and applications that exist when named, and controls and
// settings keys that the settings window `controls` offers. Pure: reads nothing else. The
// scenario keeps the text.
ScenarioRead readScenario(std::string text, std::string_view fileName,
                          const std::vector<platform::UserInterfaceObject>& controls);

}  // namespace tool
