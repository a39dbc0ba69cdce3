// Floods of accessibility events on the headless desktop, while tarnwick watches the GTK
// fixture standing in for thunar, from an application nobody watches and from the watched one:
// what tarnwick holds is back within 10 MB of where it started at most 10 s after each.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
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
// The address sanitizer holds what is freed in a quarantine of its own, hundreds of MB.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsTheSanitizers = true;
#elif defined(__has_feature)
constexpr bool kMemoryIsTheSanitizers = __has_feature(address_sanitizer);
#else
constexpr bool kMemoryIsTheSanitizers = false;
#endif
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
    // A window shown before tarnwick starts, which it knows but does not watch.
    fixture = startFixture({"operations w", "copy other \"Other\""});
    tarnwick =
        std::make_unique<ChildProcess>(std::vector<std::string>{TARNWICK_BINARY},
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

  // What tarnwick held before, at most while `ended()` says the flood goes on, and after, once
  // back within the slack or 10 s after the flood ended. Memory once handed back stays so, so
  // the wait ends on the figure, not on a time.
  Figures measure(const std::string& flood, const std::function<bool()>& ended) {
    Figures figures;
    figures.before = residentKiB(tarnwick->pid());
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
         !ended() && std::chrono::steady_clock::now() < deadline;)
      figures.during = std::max(figures.during, residentKiB(tarnwick->pid()));
    EXPECT_TRUE(ended()) << flood << " did not end";
    const auto settled = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSettleSeconds);
    do {
      figures.after = residentKiB(tarnwick->pid());
      figures.during = std::max(figures.during, figures.after);
      if (kMemoryIsTheSanitizers || figures.after <= figures.before + kSlackKiB) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < settled);
    std::cout << flood << ": RSS " << figures.before << " -> " << figures.during << " -> " << figures.after << " KiB\n";
    if (kMemoryIsTheSanitizers)
      std::cout << "not checked: what tarnwick holds (the address sanitizer keeps what is freed)\n";
    else
      EXPECT_LE(figures.after, figures.before + kSlackKiB)
          << flood << ": before " << figures.before << " KiB, during " << figures.during << " KiB";
    EXPECT_EQ(tarnwick->waitForExit(0), -1) << "tarnwick ended:\n" << tarnwick->output(true);
    return figures;
  }

  TempFolder config;
  std::unique_ptr<ChildProcess> server, fixture, tarnwick;
};

TEST_F(LinuxEventFloodsTest, AFloodFromAnApplicationNobodyWatchesLeavesNothingBehind) {
  // 100,000 events each: text changes, windows that are shown and go, and elements that enter
  // and leave an application's cache.
  for (const std::string kind : {"text", "create", "destroy", "create-destroy", "add", "remove"}) {
    ChildProcess flood({TARNWICK_EVENT_FLOOD, kind, "20000", "5"});
    measure(kind + " at 20000/s for 5 s", [&] {
      flood.collect(0.1);
      return flood.output().find("sent ") != std::string::npos;
    });
  }
}

TEST_F(LinuxEventFloodsTest, ChangesOfTheWatchedApplicationThatNobodyReadsLeaveNothingBehind) {
  std::size_t answered = fixture->output().size();
  fixture->send("relabel other 50000");
  measure("a label of the watched application changed 50,000 times", [&] {
    fixture->collect(0.1);
    return fixture->output().find("ok\n", answered) != std::string::npos;
  });
}

TEST_F(LinuxEventFloodsTest, WindowsOfTheWatchedApplicationThatComeAndGoLeaveNothingBehind) {
  for (int round = 1; round <= 2; ++round) {
    std::size_t answered = fixture->output().size();
    fixture->send("churn 1000 700 \"Other\"");
    measure("round " + std::to_string(round) + " of 1,000 windows shown and closed", [&] {
      fixture->collect(0.1);
      return fixture->output().find("ok\n", answered) != std::string::npos;
    });
  }
}

}  // namespace
