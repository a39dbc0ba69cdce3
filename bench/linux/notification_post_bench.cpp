// Notifications posted through the bridge as the watcher posts them, each with its click
// context, to the fake notification server on the headless desktop's session bus (run it
// inside tools/desktop-session); 10,000, a million in the long form: the time per Notify (the round trip, and this process's
// own CPU time for it, GDBus's thread included, its answer taken as the main loop takes it), and
// the heap in use before and after, which stays flat.

#include <benchmark/benchmark.h>
#include <glib.h>

#include "app/TarnwickAppDelegate.h"
#include "bench/HeapInUse.h"
#include "bench/LongForm.h"
#include "platform/Notifications.h"
#include "platform/base/ReleaseScope.h"
#include "platform/linux/LinuxSystem.h"
#include "tests/linux/support/ChildProcess.h"
#include "tests/linux/support/NotificationTesting.h"

using namespace platform;

namespace {

const std::int64_t kPosts = shortOrLong<std::int64_t>(10000, 1000000);
// Posts before the heap is first read: the connection's buffers and the kept contexts fill up.
constexpr int kWarmUp = 1000;

// As the main loop takes each answer between the watcher's posts: one item (the answer, as a
// rule) is handled after each post.
void postAndTakeTheAnswer(TarnwickAppDelegate& delegate) {
  {
    ReleaseScope scope;
    delegate.nortifyWithGrowlWithName_title_description_clickContext(
        str(kFileCopyProgressNotification), str(kFileCopyProgressNotification), str("42% About a minute"),
        delegate.makeClickContext_dataString(str(kClickActivateProcess), str("com.apple.finder")));
  }
  g_main_context_iteration(nullptr, TRUE);
}

void BM_notifyTheFakeServer(benchmark::State& state) {
  std::string problem;
  auto system = lnx::LinuxSystem::start({"", ""}, &problem);
  if (!system) return state.SkipWithError((problem + " (run it inside tools/desktop-session)").c_str());
  tarnwick::testing::ChildProcess server({TARNWICK_FAKE_NOTIFICATION_SERVER, "--quiet"});
  if (!server.waitForLine("ready", 10) || !system->runUntil(tarnwick::testing::notificationServerRunsOnTheSession, 10))
    return state.SkipWithError("the fake notification server did not start");
  // A post that sent nothing leaves no answer to wait for: the wait ends within a second.
  guint wake = g_timeout_add_full(G_PRIORITY_LOW, 1000, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr,
                                  nullptr);
  TarnwickAppDelegate delegate;
  delegate.iconData = tarnwick::testing::pngImage(48, 48);
  GrowlApplicationBridge::setGrowlDelegate(&delegate);
  for (int i = 0; i < kWarmUp; ++i) postAndTakeTheAnswer(delegate);
  const std::size_t before = heapInUse();
  for (auto _ : state) postAndTakeTheAnswer(delegate);
  reportHeap(state, before);
  GrowlApplicationBridge::setGrowlDelegate(nullptr);
  g_source_remove(wake);
  const std::string expected = "count " + std::to_string(state.iterations() + kWarmUp) + "\n";
  // The last answers may still be on their way; the server counts what it received.
  bool arrived = false;
  for (int ask = 0; ask < 10 && !arrived; ++ask) {
    server.send("count");
    arrived = server.waitForLine(expected, 1);
  }
  if (!arrived) state.SkipWithError(("not every post arrived: " + server.output()).c_str());
  state.counters["time/post"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_notifyTheFakeServer)
    ->Iterations(kPosts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
