// A file manager that stops answering, on the headless desktop: tarnwick follows a copy in
// each of two GTK fixtures standing in for thunar, and one of them is stopped (SIGSTOP) just
// after its window changed. The other copy's progress is posted on time from the first moment,
// a second `tarnwick` start is answered at once, and the stopped one is followed again once it
// goes on.

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/linux/GHandle.h"
#include "tests/linux/support/LinuxDesktopTest.h"
#include "tests/linux/support/NotificationTesting.h"
#include "tools/TempFolder.h"

using namespace platform;
using namespace tarnwick::testing;

namespace {

constexpr int kIntervalSeconds = 1;
// How late a progress post may be: what the run loop's other work may cost.
constexpr double kLatenessSeconds = 0.5;
// What tarnwick sets on a file manager's application.
constexpr double kFileManagerTimeoutSeconds = 2;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Goes on again when the test ends, so that the process can be ended.
struct Stopped {
  explicit Stopped(pid_t stopped) : pid(stopped) { ::kill(pid, SIGSTOP); }
  ~Stopped() { ::kill(pid, SIGCONT); }
  pid_t pid;
};

class LinuxHungApplicationsTest : public LinuxDesktopTest {
 protected:
  void SetUp() override {
    LinuxDesktopTest::SetUp();
    server = startNotificationServer();
    ASSERT_TRUE(runUntil(notificationServerRunsOnTheSession));
  }
  std::unique_ptr<ChildProcess> startTarnwick() {
    return startTarnwickFollowingTheFixture(config.path(), kIntervalSeconds);
  }
  // Moves the fixture's job, on and on, until a progress is posted with its status "NAME N"
  // (a change is posted once the interval since the last post has passed); whether one was.
  bool progressIsPosted(ChildProcess& fixture, const std::string& job, const std::string& name) {
    auto start = std::chrono::steady_clock::now();
    for (int percent = 1; percent < 100 && secondsSince(start) < kDeadlineSeconds; ++percent) {
      moveJob(fixture, job, percent, name + " " + std::to_string(percent));
      server->collect(0.2);
      if (server->output().find("%\\n" + name + " ", posts_) != std::string::npos) {
        posts_ = server->output().size();
        return true;
      }
    }
    return false;
  }
  void moveJob(ChildProcess& fixture, const std::string& job, int percent, const std::string& status) {
    command(fixture, "job-progress w " + job + " " + std::to_string(percent / 100.0) + " \"" + status + "\"");
  }
  // Whether the running tarnwick answers a later start's Reopen call within a second.
  static bool answersReopenWithinASecond() {
    lnx::ObjectHandle<GDBusConnection> session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    lnx::VariantHandle reply(g_dbus_connection_call_sync(
        session.get(), "org.tarnwick.Tarnwick", "/org/tarnwick/Tarnwick", "org.tarnwick.Tarnwick", "Reopen", nullptr,
        G_VARIANT_TYPE("()"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr));
    return static_cast<bool>(reply);
  }

  TempFolder config;
  std::unique_ptr<ChildProcess> server;
  // How much of the server's output the posts looked for so far have read.
  std::size_t posts_ = 0;
};

TEST_F(LinuxHungApplicationsTest, AStoppedFileManagerStallsNeitherAnotherCopyNorASecondStart) {
  auto hung = startFixture({"operations w"});
  auto other = startFixture({"operations w"});
  auto tarnwick = startTarnwick();
  for (pid_t pid : {hung->pid(), other->pid()})
    ASSERT_TRUE(
        tarnwick->waitForLine("Watching process " + std::to_string(pid) + " for new windows", kDeadlineSeconds, true))
        << tarnwick->output(true);
  command(*hung, "job w a \"Copying files to \\\"Hung\\\"...\" a.bin");
  command(*other, "job w b \"Copying files to \\\"Other\\\"...\" b.bin");
  ASSERT_TRUE(progressIsPosted(*hung, "a", "hung")) << server->output() << tarnwick->output(true);
  ASSERT_TRUE(progressIsPosted(*other, "b", "other")) << server->output() << tarnwick->output(true);

  // A change is posted when it comes an interval or more after the last post.
  server->collect(kIntervalSeconds);
  // Stopped with a new job and a moved bar told: tarnwick has to ask it about both.
  command(*hung, "job w a2 \"Copying files to \\\"Hung\\\"...\" a2.bin");
  moveJob(*hung, "a", 99, "hung stopped");
  {
    Stopped stopped(hung->pid());
    // Changed while tarnwick waits for the stopped one's first answer: due at once.
    auto changed = std::chrono::steady_clock::now();
    moveJob(*other, "b", 99, "other on time");
    EXPECT_TRUE(server->waitForLine("%\\nother on time'", kDeadlineSeconds)) << tarnwick->output(true);
    EXPECT_LE(secondsSince(changed), kIntervalSeconds + kLatenessSeconds);
    // Found not to run well before its timeout, and its requests fail at once from then on.
    EXPECT_TRUE(tarnwick->waitForLine("does not answer", kFileManagerTimeoutSeconds, true)) << tarnwick->output(true);
    EXPECT_LT(secondsSince(changed), kFileManagerTimeoutSeconds);
    EXPECT_TRUE(answersReopenWithinASecond());
    auto second = startTarnwick();
    EXPECT_EQ(second->waitForExit(kDeadlineSeconds), 0) << second->output(true);
  }
  // Going on, it is followed again.
  EXPECT_TRUE(tarnwick->waitForLine("answers again", kDeadlineSeconds, true)) << tarnwick->output(true);
  EXPECT_TRUE(progressIsPosted(*hung, "a", "hung again")) << server->output() << tarnwick->output(true);
}

}  // namespace
