// The copy-window watcher's cost per event: a status change that posts progress, one that
// comes before its due date, and a long run of copy windows opened, updated and closed.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/HeapInUse.h"
#include "platform/base/ReleaseScope.h"
#include "tests/support/WatchedFinder.h"

using namespace platform;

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

}  // namespace

BENCHMARK(BM_progressPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_earlyStatusChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_copyWindowsInARow)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
