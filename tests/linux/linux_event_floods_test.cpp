// Floods of accessibility events from an application nobody watches, on the headless
// desktop, while tarnwick watches the GTK fixture standing in for thunar: what tarnwick holds
// is back within 10 MB of where it started at most 10 seconds after each flood ends.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "platform/common/FileUserDefaults.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

constexpr long kSlackKiB = 10 * 1024;
constexpr double kSettleSeconds = 10.0;

// The resident memory of the process, in KiB; 0 once it is gone.
long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

class LinuxEventFloodsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    server = startNotificationServer();
    ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
    common::FileUserDefaults defaults(config.path() + "/tarnwick");
    defaults.setObject_forKey(Number::boolean(false), *str("ShowSettingsOnLaunch"));
    fixture = startFixture({"operations w"});
    tarnwick = std::make_unique<ChildProcess>(
        std::vector<std::string>{TARNWICK_BINARY},
        std::vector<std::string>{"TARNWICK_APPLICATION_IDENTIFIERS=gtk_fixture=thunar",
                                 "XDG_CONFIG_HOME=" + config.path()});
    ASSERT_TRUE(tarnwick->waitForLine("Watching process " + std::to_string(fixture->pid()) + " for new windows",
                                      kDeadlineSeconds, true))
        << tarnwick->output(true);
  }

  // What tarnwick holds, in KiB.
  struct Figures {
    long before = 0, during = 0, after = 0;
  };

  // Floods the bus with `kind` events at `rate` for `seconds`: what tarnwick held before, at
  // most during, and after, once back within the slack or 10 s after the flood ended. Memory
  // once freed stays freed, so the wait ends on the figure, not on a time.
  Figures flood(const std::string& kind, int rate, int seconds) {
    Figures figures;
    figures.before = residentKiB(tarnwick->pid());
    ChildProcess flood({TARNWICK_EVENT_FLOOD, kind, std::to_string(rate), std::to_string(seconds)});
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 60);
         flood.output().find("sent ") == std::string::npos && std::chrono::steady_clock::now() < deadline;) {
      flood.collect(0.1);
      figures.during = std::max(figures.during, residentKiB(tarnwick->pid()));
    }
    EXPECT_NE(flood.output().find("sent "), std::string::npos) << flood.output() << flood.output(true);
    const auto settled = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSettleSeconds);
    do {
      figures.after = residentKiB(tarnwick->pid());
      figures.during = std::max(figures.during, figures.after);
      if (figures.after <= figures.before + kSlackKiB) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < settled);
    std::cout << kind << " at " << rate << "/s for " << seconds << " s: RSS " << figures.before << " -> "
              << figures.during << " -> " << figures.after << " KiB\n";
    return figures;
  }

  TempFolder config;
  std::unique_ptr<ChildProcess> server, fixture, tarnwick;
};

TEST_F(LinuxEventFloodsTest, WhatAFloodCostsIsFreedAfterIt) {
  // 100,000 events each: text changes, windows that are shown and go, and elements that enter
  // and leave an application's cache.
  for (const char* kind : {"text", "create", "destroy", "create-destroy", "add", "remove"}) {
    SCOPED_TRACE(kind);
    Figures figures = flood(kind, 20000, 5);
    EXPECT_LE(figures.after, figures.before + kSlackKiB)
        << "before " << figures.before << " KiB, during " << figures.during << " KiB";
    EXPECT_EQ(tarnwick->waitForExit(0), -1) << "tarnwick ended:\n" << tarnwick->output(true);
  }
}

}  // namespace
