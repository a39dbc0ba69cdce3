// The watcher's progress post on the headless desktop (run it inside tools/desktop-session):
// the watcher runs in this process on the Linux layer, watching the GTK fixture's
// "File Operation Progress" window as thunar's, with the progress interval at 0 so that each
// change of the job's bar and status posts, to the fake notification server. Per post, over
// 200 changes: the requests the layer made and the time they took, the time the watcher
// spent handling the change's events (wall, and this thread's CPU), the process's CPU time
// for the whole change (GDBus's thread and driving the fixture included), and the time from
// the fixture's change to the notification's arrival at the server. Then copies added to the
// window one after another: the requests that found and followed each. With the cache on
// and with it off, each in a process of its own, so each starts cold.

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/CpuTime.h"
#include "platform/Notifications.h"
#include "platform/linux/LinuxSystem.h"
#include "tests/linux/support/ChildProcess.h"
#include "tests/support/RunningWatcher.h"
#include "tools/TempFolder.h"

using namespace platform;
using tarnwick::testing::ChildProcess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPosts = 200;
// Changes before the measured ones: the watcher finds the window and its job, and the
// notification connection asks the server what it can show.
constexpr int kWarmUp = 5;
constexpr int kMostWarmUp = 50;
constexpr double kWarmUpPatience = 0.2;
// The longest wait for work in one round of the loop, so that a deadline is seen.
constexpr int kWaitMs = 50;
constexpr double kDeadlineSeconds = 10;
constexpr const char* kJobTitle = "Copying files to \\\"Backup\\\"...";
// Copies added to the watched window one after another while the others run, as many as the
// fixture shows without a scroll pane, and how long each is given to be found (the layer
// holds a layout change back a moment). Each makes the window taller: GTK 3 tells of a box's
// new child by its new height alone.
constexpr int kAddedCopies = 4;
constexpr double kSettleSeconds = 0.3;
// What a request reads that follows a copy: its value, its text, the events it needs.
constexpr const char* kValueInterface = "org.a11y.atspi.Value";
constexpr const char* kTextInterface = "org.a11y.atspi.Text";
constexpr const char* kRegistryInterface = "org.a11y.atspi.Registry";
constexpr const char* kPeerInterface = "org.freedesktop.DBus.Peer";

double secondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::size_t countOf(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// Sends a command to a child and waits for its answer; false on an error or none.
bool command(ChildProcess& child, const std::string& line) {
  const std::size_t answered = child.output().size();
  child.send(line);
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(static_cast<int>(kDeadlineSeconds));
  for (;;) {
    if (child.output().find("ok\n", answered) != std::string::npos) return true;
    if (child.output().find("error", answered) != std::string::npos || Clock::now() >= giveUp) return false;
    child.collect(0.1);
  }
}

// What handling the events of one change cost.
struct Handled {
  double wall = 0, threadCpu = 0;
};

// Handles one round of the main loop's ready work, waiting up to `waitMs` for some; whether
// there was any. Only the handling is added to `handled`, never the wait: the layer holds a
// status's value change back a moment, to make one of a label's several events.
bool handleOnce(int waitMs, Handled* handled) {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) return false;
  gint priority = 0, timeout = 0;
  g_main_context_prepare(context, &priority);
  std::vector<GPollFD> fds(8);
  gint needed = 0;
  while ((needed = g_main_context_query(context, priority, &timeout, fds.data(), gint(fds.size()))) > gint(fds.size()))
    fds.resize(std::size_t(needed));
  if (timeout < 0 || timeout > waitMs) timeout = waitMs;
  g_poll(fds.data(), guint(needed), timeout);
  const double cpu = threadCpuSeconds();
  const Clock::time_point start = Clock::now();
  const bool ready = g_main_context_check(context, priority, fds.data(), needed);
  if (ready) g_main_context_dispatch(context);
  handled->wall += secondsBetween(start, Clock::now());
  handled->threadCpu += threadCpuSeconds() - cpu;
  g_main_context_release(context);
  return ready;
}

struct Change {
  std::uint64_t requests = 0;
  double requestSeconds = 0;
  std::size_t posts = 0;
  Handled handled;
  double processCpu = 0;
  double latency = -1;  // from the change to the first post's arrival; -1: none arrived
};

class World {
 public:
  bool start(std::string* problem) {
    system_ = lnx::LinuxSystem::start({"", "gtk_fixture=thunar"}, problem);
    if (!system_) return false;
    if (!system_->accessibilityProblem().empty()) {
      *problem = system_->accessibilityProblem();
      return false;
    }
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{TARNWICK_FAKE_NOTIFICATION_SERVER});
    if (!server_->waitForLine("ready", kDeadlineSeconds)) {
      *problem = "the fake notification server did not start";
      return false;
    }
    fixture_ = std::make_unique<ChildProcess>(std::vector<std::string>{TARNWICK_GTK_FIXTURE, "operations w"});
    if (!fixture_->waitForLine("ready", kDeadlineSeconds)) {
      *problem = "the GTK fixture did not start";
      return false;
    }
    // The file manager runs before the watcher starts, which then finds it by its identifier.
    watcher_.emplace();
    watcher_->setInterval(0);
    GrowlApplicationBridge::setGrowlDelegate(&watcher_->delegate);
    if (!command(*fixture_, std::string("job w a \"") + kJobTitle + "\" file00.bin")) {
      *problem = "the fixture's job did not start";
      return false;
    }
    // The window is found a moment after it shows, and its job once it has its parts.
    int step = 0;
    while (step < kMostWarmUp && change(step++, kWarmUpPatience).posts == 0) {
    }
    for (int more = 0; more < kWarmUp; ++more) change(step++, kWarmUpPatience);
    nextStep_ = step;
    if (step >= kMostWarmUp) *problem = "the watcher posts no progress: " + server_->output();
    return step < kMostWarmUp;
  }

  ~World() {
    if (watcher_) GrowlApplicationBridge::setGrowlDelegate(nullptr);
    watcher_.reset();
  }

  // Moves the job's bar and status one step, and handles what follows until every event the
  // fixture sent for it is handled.
  Change change() { return change(nextStep_++, kDeadlineSeconds); }

  // Adds a copy to the watched window and handles what follows a while: the requests that
  // found it and those that followed it (its subscriptions, and the requests about the elements
  // whose value was read: its bar and status), and whether its first change was then posted.
  struct Added {
    std::uint64_t toFind = 0, toFollow = 0;
    bool followed = false;
  };
  Added addCopy(int copy) {
    Added added;
    const std::string name = "c" + std::to_string(copy);
    std::vector<std::pair<std::string, std::string>> requests;
    system_->watchRequests(
        [&](const std::string& path, const std::string& interface) { requests.emplace_back(path, interface); });
    const bool sent = command(*fixture_, "job w " + name + " \"" + kJobTitle + "\" " + name + ".bin");
    if (sent) handleFor(kSettleSeconds);
    system_->watchRequests(nullptr);
    if (!sent) return added;
    std::set<std::string> read;
    for (const auto& [path, interface] : requests)
      if (interface == kValueInterface || interface == kTextInterface) read.insert(path);
    for (const auto& [path, interface] : requests) {
      const bool follows = read.count(path) || interface == kRegistryInterface || interface == kPeerInterface;
      ++(follows ? added.toFollow : added.toFind);
    }
    const std::string status = name + " 1.0 MiB of 2.0 MiB";
    if (!command(*fixture_, "job-progress w " + name + " 0.5 \"" + status + "\"")) return added;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(static_cast<int>(kDeadlineSeconds));
    while (server_->output().find(status) == std::string::npos && Clock::now() < giveUp) handleFor(kWaitMs / 1000.0);
    added.followed = server_->output().find(status) != std::string::npos;
    return added;
  }

  void endCopy(int copy) {
    command(*fixture_, "job-end w c" + std::to_string(copy));
    handleFor(kSettleSeconds);
  }

 private:
  Change change(int step, double patience) {
    Change result;
    const std::uint64_t requestsBefore = system_->requests();
    const double requestSecondsBefore = system_->requestSeconds();
    const double cpuBefore = cpuSeconds();
    const std::size_t postsBefore = postsArrived();
    char status[64];
    std::snprintf(status, sizeof status, "%d.0 MiB of 1000.0 MiB", step + 1);
    const Clock::time_point changed = Clock::now();
    if (!command(*fixture_, "job-progress w a " + std::to_string((step + 1) / 1000.0) + " \"" + status + "\""))
      return result;
    // A post is a call answered before it returns: the server has the notification once the
    // round of the loop that posted it ends.
    const Clock::time_point giveUp =
        changed + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(patience));
    while (postsArrived() == postsBefore && Clock::now() < giveUp) handleOnce(kWaitMs, &result.handled);
    if (postsArrived() > postsBefore) result.latency = secondsBetween(changed, Clock::now());
    // Whatever else the change brings is handled too; the wait itself is no work of the watcher's.
    const std::uint64_t requestsBeforeWait = system_->requests();
    const double requestSecondsBeforeWait = system_->requestSeconds();
    system_->awaitAccessibilityEventsOf(fixture_->pid());
    const std::uint64_t waitRequests = system_->requests() - requestsBeforeWait;
    const double waitSeconds = system_->requestSeconds() - requestSecondsBeforeWait;
    while (handleOnce(0, &result.handled)) {
    }
    result.requests = system_->requests() - requestsBefore - waitRequests;
    result.requestSeconds = system_->requestSeconds() - requestSecondsBefore - waitSeconds;
    result.posts = postsArrived() - postsBefore;
    result.processCpu = cpuSeconds() - cpuBefore;
    return result;
  }

  void handleFor(double seconds) {
    Handled ignored;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) handleOnce(kWaitMs, &ignored);
    server_->collect(0);
  }

  std::size_t postsArrived() {
    server_->collect(0);
    return countOf(server_->output(), "'File Copy Progress'");
  }

  std::unique_ptr<lnx::LinuxSystem> system_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> fixture_;
  std::optional<RunningWatcher> watcher_;
  int nextStep_ = 0;
};

struct Spread {
  double mean = 0, median = 0, p95 = 0;
};

Spread spreadOf(std::vector<double> values) {
  Spread spread;
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  for (double value : values) spread.mean += value;
  spread.mean /= double(values.size());
  spread.median = values[values.size() / 2];
  spread.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
  return spread;
}

void printSpread(const char* what, const std::vector<double>& seconds) {
  Spread spread = spreadOf(seconds);
  std::printf("  %-34s mean %8.1f us  median %8.1f us  p95 %8.1f us\n", what, spread.mean * 1e6, spread.median * 1e6,
              spread.p95 * 1e6);
}

int measureInThisProcess() {
  std::string problem;
  World world;
  if (!world.start(&problem)) {
    std::printf("watcher_post_bench: %s\n", problem.c_str());
    return 1;
  }
  std::uint64_t requests = 0;
  std::size_t posts = 0, lost = 0;
  std::vector<double> latency, wall, requestTime, threadCpu, processCpu;
  for (int step = 0; step < kPosts; ++step) {
    Change change = world.change();
    requests += change.requests;
    posts += change.posts;
    if (change.latency < 0) {
      ++lost;
      continue;
    }
    latency.push_back(change.latency);
    // Per post: a change that posts twice costs twice the work of one post.
    double each = 1.0 / double(change.posts);
    wall.push_back(change.handled.wall * each);
    requestTime.push_back(change.requestSeconds * each);
    threadCpu.push_back(change.handled.threadCpu * each);
    processCpu.push_back(change.processCpu * each);
  }
  std::printf("  %d changes: %zu posts (%.2f per change), %zu changes without one\n", kPosts, posts,
              double(posts) / kPosts, lost);
  std::printf("  %-34s %8.2f\n", "requests per post", posts ? double(requests) / double(posts) : 0.0);
  printSpread("handling per post, wall", wall);
  printSpread("requests per post, wall", requestTime);
  printSpread("handling per post, this thread CPU", threadCpu);
  printSpread("change per post, process CPU", processCpu);
  printSpread("change to notification arrived", latency);
  // The first copy added makes two in the window: where they sit is learnt from it.
  World::Added first;
  std::uint64_t toFind = 0, toFollow = 0, most = 0;
  int followed = 0;
  for (int copy = 0; copy < kAddedCopies; ++copy) {
    World::Added added = world.addCopy(copy);
    followed += added.followed ? 1 : 0;
    if (copy == 0) {
      first = added;
      continue;
    }
    toFind += added.toFind;
    toFollow += added.toFollow;
    most = std::max(most, added.toFind);
  }
  for (int copy = 0; copy < kAddedCopies; ++copy) world.endCopy(copy);
  const double later = kAddedCopies - 1;
  std::printf("  %d copies added to the watched window, %d followed: the first found with %llu requests and "
              "followed with %llu, each later one found with %.2f (at most %llu) and followed with %.2f\n",
              kAddedCopies, followed, static_cast<unsigned long long>(first.toFind),
              static_cast<unsigned long long>(first.toFollow), double(toFind) / later,
              static_cast<unsigned long long>(most), double(toFollow) / later);
  return lost || followed < kAddedCopies ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--measure") return measureInThisProcess();
  int failures = 0;
  for (const char* cache : {"on", "off"}) {
    TempFolder settings;
    ChildProcess measuring({argv[0], "--measure"}, {std::string("TARNWICK_ACCESSIBILITY_CACHE=") + cache,
                                                    "XDG_CONFIG_HOME=" + settings.path()});
    int status = measuring.waitForExit(300);
    std::printf("progress posts with the cache %s%s\n%s", cache, status == 0 ? "" : " (FAILED)",
                measuring.output().c_str());
    if (status != 0) {
      std::printf("%s", measuring.output(true).c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
