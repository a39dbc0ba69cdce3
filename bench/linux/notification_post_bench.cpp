// A million notifications posted through the bridge as the watcher posts them, each with its
// click context, to the fake notification server on the headless desktop's session bus (run
// it inside tools/desktop-session): the time per Notify (the round trip, and this process's
// own CPU time for it, GDBus's thread included), and the heap in use before and after, which
// stays flat.

#include <benchmark/benchmark.h>

#include "app/TarnwickAppDelegate.h"
#include "bench/HeapInUse.h"
#include "platform/Notifications.h"
#include "platform/base/ReleaseScope.h"
#include "platform/linux/LinuxSystem.h"
#include "tests/linux/support/ChildProcess.h"
#include "tests/linux/support/NotificationTesting.h"

using namespace platform;

namespace {

constexpr std::int64_t kPosts = 1000000;
// Posts before the heap is first read: the connection's buffers and the kept contexts fill up.
constexpr int kWarmUp = 1000;

void post(TarnwickAppDelegate& delegate) {
  ReleaseScope scope;
  delegate.nortifyWithGrowlWithName_title_description_clickContext(
      str(kFileCopyProgressNotification), str(kFileCopyProgressNotification), str("42% About a minute"),
      delegate.makeClickContext_dataString(str(kClickActivateProcess), str("com.apple.finder")));
}

void BM_notifyTheFakeServer(benchmark::State& state) {
  std::string problem;
  auto system = lnx::LinuxSystem::start({"", ""}, &problem);
  if (!system) return state.SkipWithError((problem + " (run it inside tools/desktop-session)").c_str());
  tarnwick::testing::ChildProcess server({TARNWICK_FAKE_NOTIFICATION_SERVER, "--quiet"});
  if (!server.waitForLine("ready", 10) || !system->runUntil(tarnwick::testing::notificationServerRunsOnTheSession, 10))
    return state.SkipWithError("the fake notification server did not start");
  TarnwickAppDelegate delegate;
  delegate.iconData = tarnwick::testing::pngImage(48, 48);
  GrowlApplicationBridge::setGrowlDelegate(&delegate);
  for (int i = 0; i < kWarmUp; ++i) post(delegate);
  const std::size_t before = heapInUse();
  for (auto _ : state) post(delegate);
  reportHeap(state, before);
  GrowlApplicationBridge::setGrowlDelegate(nullptr);
  server.send("count");
  const std::string expected = "count " + std::to_string(state.iterations() + kWarmUp) + "\n";
  if (!server.waitForLine(expected, 10)) state.SkipWithError(("not every post arrived: " + server.output()).c_str());
  state.counters["time/post"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_notifyTheFakeServer)
    ->Iterations(kPosts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
