#pragma once
// The Linux backend on the headless desktop (tests run inside tools/desktop-session), with
// the GTK fixture application to drive: every wait has a deadline.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/linux/LinuxSystem.h"
#include "platform/linux/X11Display.h"
#include "tests/linux/support/ChildProcess.h"

namespace tarnwick::testing {

// Long enough for a slow machine; a test that passes never waits this long.
inline constexpr double kDeadlineSeconds = 10.0;

class LinuxDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the fixture; `early` commands run before its main loop. Waits until it is ready.
  std::unique_ptr<ChildProcess> startFixture(const std::vector<std::string>& early = {});
  // Sends a command and waits for its answer.
  void command(ChildProcess& fixture, const std::string& line);
  // Handles the run loop until `done()` holds, up to the deadline.
  bool runUntil(const std::function<bool()>& done, double seconds = kDeadlineSeconds);
  // The application element of `pid` once it shows a window titled `title`.
  platform::Ref<platform::Element> waitForWindow(pid_t pid, const std::string& title,
                                                 platform::Ref<platform::Element>* application = nullptr);
  // openbox on `display`, once it honours activation requests; null, and a test failure,
  // when it is missing or does not start.
  std::unique_ptr<ChildProcess> startWindowManager(platform::lnx::X11Display& display);

  std::unique_ptr<platform::lnx::LinuxSystem> system;
};

// openbox on `display`, once it honours activation requests; null, and why in `problem`,
// when it is missing or does not start.
std::unique_ptr<ChildProcess> startOpenbox(platform::lnx::X11Display& display, platform::lnx::LinuxSystem& system,
                                           std::string* problem);

// tarnwick with its settings in the folder `config` (a progress post every second, no
// settings window), the running executable `standIn` taken for thunar.
std::unique_ptr<ChildProcess> startTarnwickWithThunar(const std::string& config, const std::string& standIn);

// Switches accessibility of the desktop's session on or off, as its settings do.
void setAccessibility(bool enabled);

// `tarnwick`, with the GTK fixture standing in for thunar and its settings in `configHome`: a
// progress every `intervalSeconds`, and no settings window to take the focus; `environment`
// adds to or overrides its environment ("LANG=de_DE.UTF-8").
std::unique_ptr<ChildProcess> startTarnwickFollowingTheFixture(const std::string& configHome, int intervalSeconds,
                                                               std::vector<std::string> environment = {});

// The attribute's value, or null.
platform::Ref<platform::Object> attribute(platform::Element* element, const char* name);
std::string textOf(platform::Element* element, const char* name);
// The first descendant (depth first) with the role and, if given, the title.
platform::Ref<platform::Element> findDescendant(platform::Element* root, const std::string& role,
                                                const std::string& title = "");

}  // namespace tarnwick::testing
