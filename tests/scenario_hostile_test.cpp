// A scenario from someone else: what it may cost, what it may reach, and what it may put on
// the user's terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tools/Scenario.h"
#include "tools/SettingsHome.h"
#include "tools/TempFolder.h"
#include "tools/Transcript.h"

using namespace tool;
namespace fs = std::filesystem;

namespace {

// The list of controls is empty, as these texts need no control or setting. The name "s.scenario"
// begins each message.
ScenarioRead read(std::string text) { return readScenario(std::move(text), "s.scenario", {}); }

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The errors are the whole list expected, in order. The test compares it as one, so a message too
// many fails as well.
struct BoundCase {
  const char* what;
  std::string text;
  std::vector<std::string> errors;
};
// GoogleTest finds this by argument-dependent lookup; without it a failure would show the
// parameter as raw bytes.
void PrintTo(const BoundCase& test, std::ostream* out) { *out << test.what; }

class ReaderBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ReaderBounds, RejectWithAShortClearMessage) {
  ScenarioRead result = read(GetParam().text);
  EXPECT_FALSE(result.scenario);
  EXPECT_EQ(result.errors, GetParam().errors);
}

const std::string kCommands =
    "expected a command (finder, open, status, line, progress, close-button, close, retitle, click, reopen, use, "
    "access, deliver, fail, hang or app), ";

// Each message stands for one "0 wait" in the input, so the line numbers run from 1.
std::vector<std::string> badLines(std::size_t count) {
  std::vector<std::string> errors;
  for (std::size_t line = 1; line <= count; ++line)
    errors.push_back("s.scenario:" + std::to_string(line) + ": " + kCommands + "found \"wait\"");
  return errors;
}

// The added message stands for the bad lines past kMostMessages together, so it names no line.
std::vector<std::string> withMore(std::vector<std::string> errors, const std::string& more) {
  errors.push_back(more);
  return errors;
}

// 64 MiB is 67108864 bytes, one less than the first text. "0 reopen # " adds 11 bytes to 65536,
// hence 65547: a comment counts towards the line's length, the line break does not. The 200
// letters "é" take 400 bytes in UTF-8; the cut counts characters, the size in brackets bytes. Of
// 25 bad lines, 20 are shown and 5 are only counted.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderBounds,
    ::testing::Values(BoundCase{"a scenario past 64 MiB",
                                std::string(kMostScenarioBytes + 1, '\n'),
                                {"s.scenario: expected at most 64 MiB of text, found 67108865 bytes"}},
                      BoundCase{"a line past 64 KiB",
                                "0 reopen # " + std::string(kMostLineBytes, 'x') + "\n",
                                {"s.scenario:1: expected a line of at most 65536 bytes, found 65547"}},
                      BoundCase{"a long word cut to 80 characters",
                                "0 " + repeated("é", 200) + "\n",
                                {"s.scenario:1: " + kCommands + "found \"" + repeated("é", 80) + "\"... (400 bytes)"}},
                      BoundCase{"twenty bad lines shown in full", repeated("0 wait\n", kMostMessages),
                                badLines(kMostMessages)},
                      BoundCase{"past twenty, how many more", repeated("0 wait\n", kMostMessages + 5),
                                withMore(badLines(kMostMessages), "s.scenario: and 5 more bad lines")}),
    [](const auto& info) {
      std::string name;
      // GoogleTest accepts letters, digits and underscores in a name: "a line past 64 KiB" becomes
      // "a_line_past_64_KiB".
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(Reader, AQuotedBadTextIsCutTo80Characters) {
  ScenarioRead result = read("0 open w\n1 close " + std::string("\"") + std::string(100, 'a') + "\"\n");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0],
            "s.scenario:2: expected a window's name, found the text \"" + std::string(80, 'a') + "\"... (100 bytes)");
}

// A folder with a scenario's folder inside it, and things beside that the scenario must not reach.
struct SettingsHomeCase {
  const char* what;
  const char* home;
  // A relative target is resolved from the folder that holds the link, so "../other.json" in
  // "kept" means "scenarios/other.json".
  std::vector<std::pair<const char*, const char*>> links;  // in the scenario's folder: name, target
  bool inside;
};
void PrintTo(const SettingsHomeCase& test, std::ostream* out) { *out << test.what; }

class SettingsHomes : public ::testing::TestWithParam<SettingsHomeCase> {};

TEST_P(SettingsHomes, StayInsideTheScenariosFolderThroughEveryLink) {
  TempFolder root;
  const fs::path scenarios = fs::path(root.path()) / "scenarios";
  fs::create_directories(scenarios / "kept");
  // This folder lies beside "scenarios", for the links that lead out. Neither linked settings file
  // is created, so those links dangle, and the check has to judge where they lead without a file
  // there.
  fs::create_directories(fs::path(root.path()) / "editor");
  for (const auto& [name, target] : GetParam().links) {
    fs::create_directories((scenarios / name).parent_path());
    fs::create_symlink(target, scenarios / name);
  }
  std::optional<std::string> home = settingsHomeInside(scenarios.string(), GetParam().home);
  EXPECT_EQ(home.has_value(), GetParam().inside);
  if (home) {
    // The path comes back as the scenario spells it: "link" gives "scenarios/link", not the folder
    // "kept" it leads to.
    EXPECT_EQ(fs::path(*home), scenarios / GetParam().home);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsHomes,
    ::testing::Values(
        SettingsHomeCase{"a folder", "kept", {}, true},
        SettingsHomeCase{"a folder not made yet", "new/settings", {}, true},
        SettingsHomeCase{"a link to a folder inside", "link", {{"link", "kept"}}, true},
        SettingsHomeCase{"a link to the folder above", "link", {{"link", ".."}}, false},
        SettingsHomeCase{"a link to a folder beside", "link", {{"link", "../editor"}}, false},
        SettingsHomeCase{"an absolute link", "link", {{"link", "/tmp"}}, false},
        SettingsHomeCase{
            "a settings file linked out", "kept", {{"kept/settings.json", "../../editor/settings.json"}}, false},
        SettingsHomeCase{"a settings file linked inside", "kept", {{"kept/settings.json", "../other.json"}}, true}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(TempFolder, ASignalRemovesTheFolderWithEverythingARunLeftInIt) {
  TempFolder parent;
  // The child process of EXPECT_EXIT inherits TMPDIR, so its folder is made inside parent, where
  // this process can look once the child has ended.
  ASSERT_EQ(setenv("TMPDIR", parent.path().c_str(), 1), 0);
  // The expected code is 128 + 15 = 143. ExitedWithCode also demands that the process exits by
  // itself; one killed by the signal does not match.
  EXPECT_EXIT(
      {
        TempFolder folder(TempFolder::kRemovedOnSignals);
        for (const char* name : {"settings.json", "settings.json.new-a1B2c3", "settings.json.unreadable"})
          std::ofstream(fs::path(folder.path()) / name) << "{}";
        std::raise(SIGTERM);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  // The parent folder is removed when this test ends, so TMPDIR must not point to it for the tests
  // that follow.
  unsetenv("TMPDIR");
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(Transcript, AStepsTextCannotReachTheTerminalRaw) {
  // ESC [2J clears a terminal, and the line break would start a forged transcript line. The
  // control bytes become escapes, while the command's own quotes stay as written.
  Happening step{0,
                 Event::Step,
                 {{"line", std::int64_t(1)}, {"command", std::string("retitle w \"\x1B[2J\r\n0:00.000  fake\x7F\"")}}};
  EXPECT_EQ(readableLine(step), "0:00.000  > retitle w \"\\x1B[2J\\r\\n0:00.000  fake\\x7F\"");
  Happening log{1, Event::Log, {{"line", std::string("Copy \x1B]0;title\x07")}}};
  EXPECT_EQ(readableLine(log), "0:01.000  log: Copy \\x1B]0;title\\x07");
  // The name stands without quotes in this line, so a raw line break in it would look like the end
  // of the entry.
  Happening front{2, Event::FrontProcess, {{"application", std::string("E\nvil")}, {"pid", std::int64_t(7)}}};
  EXPECT_EQ(readableLine(front), "0:02.000  E\\nvil brought to the front (process 7)");
}

}  // namespace
