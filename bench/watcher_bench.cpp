// The copy-window watcher's cost per event: a status change that posts progress, one that
// comes before its due date, status changes delivered twice or out of order over runs of
// different lengths, a long run of copy windows opened, updated and closed, and an idle
// watcher's timers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/CpuTime.h"
#include "bench/HeapInUse.h"
#include "platform/base/ReleaseScope.h"
#include "app/Globals.h"
#include "platform/AXNames.h"
#include "tests/support/ThunarJobs.h"
#include "tests/support/WatchedFileManager.h"
#include "tests/support/WatchedFinder.h"

using namespace platform;
using platform::sim::Request;

namespace {

// `interval` 0: every change posts; a long interval: every change comes before its due date.
void statusChange(benchmark::State& state, std::int64_t interval) {
  WatchedFinder world;
  world.setInterval(interval);
  Ref<Element> window = world.finder.openCopyWindow();
  world.settle();
  world.desktop.runLoop().advance(1);
  world.desktop.resetRequests();
  std::size_t posted = world.notifications.posted().size();
  for (auto _ : state) {
    world.desktop.runLoop().advance(0.001);  // the change comes after the due date just set
    world.finder.setStatus(window.get(), "About a minute");
    world.settle();
  }
  auto events = static_cast<double>(state.iterations());
  state.counters["requests/event"] = static_cast<double>(world.desktop.totalRequests()) / events;
  state.counters["posts/event"] = static_cast<double>(world.notifications.posted().size() - posted) / events;
}

void BM_progressPost(benchmark::State& state) { statusChange(state, 0); }
void BM_earlyStatusChange(benchmark::State& state) { statusChange(state, 3600); }

// Two copies whose status lines change together every 0.1 s, for `changes` steps, with each
// notification delivered twice (range 0 is 0) or the notifications of a step reversed (1).
// Per handled status change: the requests, the CPU time of the whole process, and the same
// with the watcher stopped, so the difference is the watcher's own; flat as runs grow.
void BM_statusChangesDelivered(benchmark::State& state) {
  const bool reordered = state.range(0) == 1;
  const std::int64_t steps = state.range(1);
  double requests = 0, watched = 0, unwatched = 0, posts = 0, events = 0;
  for (auto _ : state) {
    WatchedFinder world;
    world.desktop.setRecording(false);
    world.notifications.setRecording(false);
    if (reordered)
      world.desktop.delivery().setReorderWindow(2);
    else
      world.desktop.delivery().setDuplicated(true);
    Ref<Element> windows[] = {world.finder.openCopyWindow(), world.finder.openCopyWindow()};
    world.settle();
    // Runs the steps and gives the CPU time they took.
    auto run = [&] {
      const double start = cpuSeconds();
      for (std::int64_t step = 0; step < steps; ++step) {
        world.desktop.runLoop().advance(0.1);
        const std::string text = std::to_string(step) + " MB of 10 GB";
        for (Ref<Element>& window : windows) world.finder.setStatus(window.get(), text);
        world.settle();
      }
      return cpuSeconds() - start;
    };
    world.desktop.resetRequests();
    watched += run();
    requests += static_cast<double>(world.desktop.totalRequests());
    posts += static_cast<double>(world.notifications.postedCount());
    events += static_cast<double>(2 * steps);
    world.watcher->delegate.removeAXObserverCallback();
    unwatched += run();
  }
  state.counters["requests/event"] = requests / events;
  state.counters["posts/event"] = posts / events;
  state.counters["cpu_us/event"] = watched / events * 1e6;
  state.counters["watcher_cpu_us/event"] = (watched - unwatched) / events * 1e6;
}

// A watcher with a copy being watched and an ordinary window open, for a simulated hour
// without a change: no timer armed, no request.
void BM_idleWatcher(benchmark::State& state) {
  WatchedFinder world;
  Ref<Element> copy = world.finder.openCopyWindow();
  Ref<Element> other = world.finder.openWindow("AXWindow AXTitle=\"Documents\"\n");
  world.settle();
  world.desktop.runLoop().advance(10);
  world.desktop.resetRequests();
  std::size_t mostTimers = 0;
  for (auto _ : state) {
    for (int second = 0; second < 3600; ++second) {
      world.desktop.runLoop().advance(1);
      mostTimers = std::max(mostTimers, world.desktop.runLoop().timerCount());
    }
  }
  state.counters["timers_armed"] = static_cast<double>(mostTimers);
  state.counters["requests"] = static_cast<double>(world.desktop.totalRequests());
}

void BM_copyWindowsInARow(benchmark::State& state) {
  const auto windows = state.range(0);
  for (auto _ : state) {
    WatchedFinder world;
    world.setInterval(0);
    // Only what the application keeps counts: the simulated services keep no logs.
    world.desktop.setRecording(false);
    world.notifications.setRecording(false);
    std::size_t handles = world.desktop.liveHandles();
    std::size_t objects = Object::liveCount();
    const std::size_t before = heapInUse();
    for (std::int64_t i = 0; i < windows; ++i) {
      Ref<Element> window = world.finder.openCopyWindow();
      world.settle();
      world.desktop.runLoop().advance(0.001);
      world.finder.setProgress(window.get(), 0.5);
      world.finder.setStatus(window.get(), "Halfway");
      world.settle();
      world.finder.close(window.get());
      world.settle();
    }
    reportHeap(state, before);
    state.counters["extra_handles"] = static_cast<double>(world.desktop.liveHandles() - handles);
    // Each window leaves its due date behind (the map is never pruned).
    state.counters["extra_objects/window"] = static_cast<double>(Object::liveCount() - objects) / static_cast<double>(windows);
    state.counters["posts"] = static_cast<double>(world.notifications.postedCount());
  }
}

// Copies one after another through thunar's one window, which stays open: each added to it,
// found from the window's layout change, and taken away again, a tenth of a second each. The
// requests to find one (reading where its parts are) and to follow it (its subscriptions and
// its first read of its bar and status), and what is left behind (heap, objects,
// subscriptions, due dates): flat.
void BM_copiesThroughOneWindow(benchmark::State& state) {
  const auto copies = state.range(0);
  for (auto _ : state) {
    WatchedFileManager world;
    pid_t thunar = world.launch("thunar");
    world.watch();
    world.desktop.setRecording(false);
    world.notifications.setRecording(false);
    Ref<Element> window = world.open(thunar, capturedWindow("thunar-one-job"));
    Ref<Element> jobs = thunarJobsOf(world.desktop, window.get());
    const std::size_t subscriptions = world.desktop.subscriptionCount();
    const std::size_t dueDates = showMessageDateDic->count();
    const std::size_t objects = Object::liveCount();
    const std::size_t before = heapInUse();
    double toFind = 0, toFollow = 0;
    for (std::int64_t copy = 0; copy < copies; ++copy) {
      // Logged only while the copy is found, so the log stays small.
      world.desktop.resetRequests();
      world.desktop.setRecording(true);
      world.addBelow(jobs.get(), thunarJob("c.bin", 0));
      world.desktop.setRecording(false);
      const std::size_t subscribed = world.desktop.requestCount(Request::ObserverAddNotification);
      const auto following =
          static_cast<double>(subscribed + world.desktop.requestCount(Request::CopyAttributeValue, kAXValueAttribute));
      toFind += static_cast<double>(world.desktop.totalRequests()) - following;
      toFollow += following;
      world.desktop.destroy(world.desktop.children(jobs.get()).at(1).get());
      // A copy a tenth of a second: the notification server shows each end a few seconds.
      world.desktop.runLoop().advance(0.1);
    }
    reportHeap(state, before);
    const auto each = static_cast<double>(copies);
    state.counters["requests_to_find/copy"] = toFind / each;
    state.counters["requests_to_follow/copy"] = toFollow / each;
    state.counters["extra_objects"] = static_cast<double>(Object::liveCount() - objects);
    state.counters["extra_subscriptions"] = static_cast<double>(world.desktop.subscriptionCount() - subscriptions);
    state.counters["extra_due_dates"] = static_cast<double>(showMessageDateDic->count() - dueDates);
    state.counters["ends/copy"] = static_cast<double>(world.notifications.postedCount()) / each;
    window.reset();
    jobs.reset();
  }
}

}  // namespace

BENCHMARK(BM_progressPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_earlyStatusChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_statusChangesDelivered)
    ->ArgNames({"reordered", "steps"})
    ->ArgsProduct({{0, 1}, {1000, 10000, 100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_idleWatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copyWindowsInARow)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copiesThroughOneWindow)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
