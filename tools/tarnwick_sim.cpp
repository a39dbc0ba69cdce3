// tarnwick-sim: plays a scenario with the whole application on the simulated desktop and
// prints what the desktop shows. Exit status 2 for bad usage or a bad scenario.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/CommandLine.h"
#include "platform/base/RegularFile.h"
#include "platform/common/ResourcesFolder.h"
#include "tools/Player.h"
#include "tools/Scenario.h"
#include "tools/SettingsHome.h"
#include "tools/SettingsWindow.h"
#include "tools/TempFolder.h"
#include "tools/Transcript.h"

namespace {

constexpr int kBadInput = 2;

constexpr const char* kUsage = "usage: tarnwick-sim [--json] [--realtime] [--speed N] [--settings-home DIR] SCENARIO\n";

// What --help adds after the usage line.
constexpr const char* kDescription =
    "Plays a scenario (what the file manager and the user do, and when) with the whole\n"
    "application on a simulated desktop and prints what the desktop shows, one line each.\n"
    "\n"
    "  --json               one JSON object per line instead of readable lines\n"
    "  --realtime           play at wall-clock speed instead of at once\n"
    "  --speed N            with --realtime (which it implies): N simulated seconds per second\n"
    "  --settings-home DIR  keep the settings in DIR (default: a fresh temporary folder)\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
    "\n"
    "A SCENARIO named without a folder and not in the working folder is one of the examples\n"
    "installed with Tarnwick (share/tarnwick/scenarios).\n"
    "\n"
    "Example:\n"
    "  tarnwick-sim --realtime --speed 4 typical-copy.scenario\n";

struct Options {
  bool json = false;
  tool::PlayOptions play;
  std::optional<std::string> settingsHome;
  std::string scenario;
};

int complain(const std::string& message) {
  std::fprintf(stderr, "tarnwick-sim: %s\n", message.c_str());
  return kBadInput;
}

// Options, or none after the complaint has been printed.
std::optional<Options> parseOptions(int argc, char** argv) {
  const std::string help = std::string(kUsage) + kDescription;
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    bool hasValue = i + 1 < argc;
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--realtime") {
      options.play.realTime = true;
    } else if (argument == "--speed" && hasValue) {
      std::string text = argv[++i];
      char* end = nullptr;
      double speed = std::strtod(text.c_str(), &end);
      // Slower than a simulated second in about 17 minutes is surely a mistake.
      if (text.empty() || *end != '\0' || !(speed >= 0.001) || speed > 1e9) {
        complain("--speed expects a number from 0.001 to 1000000000, not \"" + text + "\"");
        return std::nullopt;
      }
      options.play.realTime = true;
      options.play.speed = speed;
    } else if (argument == "--settings-home" && hasValue && argv[i + 1][0] != '\0') {
      options.settingsHome = argv[++i];
    } else if (std::optional<int> answered = platform::answerStandardOption(argument, "tarnwick-sim", help)) {
      std::exit(*answered);
    } else if (argument == "--speed" || argument == "--settings-home") {
      complain(std::string(argument) + " expects a value");
      return std::nullopt;
    } else if (!argument.empty() && argument[0] == '-') {
      platform::rejectArgument("tarnwick-sim", argument);
      return std::nullopt;
    } else if (!options.scenario.empty()) {
      std::fprintf(stderr, "tarnwick-sim: one scenario at a time\n%s", kUsage);
      return std::nullopt;
    } else {
      options.scenario = argument;
    }
  }
  if (options.scenario.empty()) {
    std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  return options;
}

// Where a scenario named without a folder is found when the working folder has none of that
// name: among the examples, installed beside the resources or, run from the build tree, the
// source tree's.
std::string scenarioPath(const std::string& given, const std::string& resourcesPath) {
  std::error_code unknown;
  if (given.find('/') != std::string::npos || std::filesystem::exists(given, unknown)) return given;
  const std::string examples =
      resourcesPath == TARNWICK_RESOURCES ? std::string(TARNWICK_SCENARIOS) : resourcesPath + "/scenarios";
  const std::string example = examples + "/" + given;
  return std::filesystem::exists(example, unknown) ? example : given;
}

// The whole file, or none after the complaint has been printed. Only a regular file of at most
// the scenario's size: /dev/zero or a FIFO would never end.
std::optional<std::string> readScenarioFile(const std::string& path) {
  std::string contents, reason;
  switch (platform::readRegularFile(path, tool::kMostScenarioBytes, contents, reason)) {
    case platform::FileRead::Read:
      return contents;
    case platform::FileRead::Missing:
      complain("scenario " + path + ": no such file");
      break;
    case platform::FileRead::TooLarge:
      complain("scenario " + path + ": cannot be read: " + reason + " (a scenario has at most 64 MiB)");
      break;
    case platform::FileRead::Failed:
      complain("scenario " + path + ": cannot be read: " + reason);
      break;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseOptions(argc, argv);
  if (!options) return kBadInput;
  options->play.resourcesPath = platform::common::resourcesFolder(TARNWICK_RESOURCES);

  std::string error;
  std::optional<platform::UserInterfaceDescription> settingsWindow =
      tool::readSettingsWindow(options->play.resourcesPath, error);
  if (!settingsWindow) return complain(error);

  options->scenario = scenarioPath(options->scenario, options->play.resourcesPath);
  std::optional<std::string> text = readScenarioFile(options->scenario);
  if (!text) return kBadInput;
  tool::ScenarioRead read = tool::readScenario(std::move(*text), options->scenario, settingsWindow->objects);
  if (!read.scenario) {
    for (const std::string& message : read.errors) std::fprintf(stderr, "%s\n", message.c_str());
    return kBadInput;
  }

  // Never the user's own settings: an explicit folder, the scenario's, or a fresh one.
  std::optional<TempFolder> temporary;
  if (options->settingsHome) {
    options->play.settingsHome = *options->settingsHome;
  } else if (const std::optional<std::string>& home = read.scenario->settingsHome) {
    std::optional<std::string> inside =
        tool::settingsHomeInside(std::filesystem::path(options->scenario).parent_path().string(), *home);
    if (!inside) {
      std::fprintf(stderr,
                   "%s:%zu: expected a folder inside the scenario's folder, found the text %s, which leads out\n",
                   options->scenario.c_str(), read.scenario->settingsHomeLine, tool::quoteText(*home).c_str());
      return kBadInput;
    }
    options->play.settingsHome = *inside;
  } else {
    temporary.emplace(TempFolder::kRemovedOnSignals);
    if (temporary->path().empty()) return complain("cannot make a temporary settings folder");
    options->play.settingsHome = temporary->path();
  }

  // Buffered, and written out at the end; in real time each line shows as it happens.
  const bool json = options->json, realTime = options->play.realTime;
  std::string line;
  int writeError = 0;  // the first
  auto noteWriteError = [&](bool failed) {
    if (failed && !writeError) writeError = errno ? errno : EIO;
  };
  int status = tool::play(*read.scenario, options->play, [&](const tool::Happening& happening) {
    line.clear();
    (json ? tool::appendJsonLine : tool::appendReadableLine)(happening, line);
    line += '\n';
    noteWriteError(std::fwrite(line.data(), 1, line.size(), stdout) != line.size());
    if (realTime) noteWriteError(std::fflush(stdout) != 0);
  });
  noteWriteError(std::fflush(stdout) != 0);
  // A transcript cut short (a full disk) must not pass for a whole one.
  if (writeError) {
    std::fprintf(stderr, "tarnwick-sim: cannot write the transcript: %s\n", std::strerror(writeError));
    return 1;
  }
  return status;
}
