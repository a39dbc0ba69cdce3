#pragma once
// A fixture over the file-backed settings store in a fresh home folder, as the application
// opens it at each launch, with the log it writes to; at the end every object the test made
// must be gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/UserDefaults.h"
#include "platform/base/ReleaseScope.h"
#include "platform/common/FileUserDefaults.h"
#include "platform/sim/SimLog.h"
#include "tools/TempFolder.h"

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

inline void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The application's own defaults, as its class initialisation registers them.
inline platform::Ref<platform::Dictionary> applicationDefaults() {
  using namespace platform;
  Ref<Dictionary> defaults = Dictionary::create();
  defaults->set("LaunchAutomaticallyOnLogin", Ref<Object>::retain(Number::boolean(false)));
  defaults->set("ShowSettingsOnLaunch", Ref<Object>::retain(Number::boolean(true)));
  defaults->set("HideDockIcon", Ref<Object>::retain(Number::boolean(true)));
  defaults->set("ShowProgressMessageInterval", Number::integer(30));
  defaults->set("CopyWindowTitle", String::create("Copy"));
  return defaults;
}

inline std::string stringFor(const char* key) {
  platform::String* text = platform::defaultsStringForKey(platform::str(key));
  return text ? text->text() : "<null>";
}

class UserDefaults : public ::testing::Test {
 protected:
  void TearDown() override {
    store.reset();
    scope.reset();
    EXPECT_EQ(platform::Object::liveCount(), before);
  }
  // A store on the folder, as a new launch of the application would open it.
  platform::common::FileUserDefaults& launch(const std::string& folder) {
    store.reset();
    store.emplace(folder);
    platform::defaultsRegisterDefaults(applicationDefaults().get());
    return *store;
  }
  void expectApplicationDefaults() {
    using platform::str;
    EXPECT_FALSE(platform::defaultsBoolForKey(str("LaunchAutomaticallyOnLogin")));
    EXPECT_TRUE(platform::defaultsBoolForKey(str("ShowSettingsOnLaunch")));
    EXPECT_TRUE(platform::defaultsBoolForKey(str("HideDockIcon")));
    EXPECT_EQ(platform::defaultsIntegerForKey(str("ShowProgressMessageInterval")), 30);
    EXPECT_EQ(stringFor("CopyWindowTitle"), "Copy");
  }
  // The lines logged since the last call.
  std::vector<std::string> newLogLines() {
    std::vector<std::string> lines(log.lines().begin() + static_cast<std::ptrdiff_t>(linesSeen), log.lines().end());
    linesSeen = log.lines().size();
    return lines;
  }

  const std::size_t before = platform::Object::liveCount();
  std::optional<platform::ReleaseScope> scope{std::in_place};
  platform::sim::SimLog log;
  std::size_t linesSeen = 0;
  TempFolder home;
  std::string folder = home.path() + "/tarnwick";
  std::optional<platform::common::FileUserDefaults> store;
};
