// The copy-window watcher's cost per event: a status change that posts progress, one that
// comes before its due date, and a long run of copy windows opened, updated and closed.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "app/Globals.h"
#include "app/TarnwickAppDelegate.h"
#include "platform/ReleaseScope.h"
#include "platform/UserDefaults.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimFinder.h"
#include "platform/sim/SimLog.h"
#include "platform/sim/SimNotifications.h"
#include "platform/sim/SimProcessManager.h"
#include "platform/sim/SimUserDefaults.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Resident memory of this process in KiB, from /proc.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct Watching {
  Watching() {
    desktop.setRecording(false);
    Ref<Dictionary> defaults = Dictionary::create();
    defaults->set(kShowProgressMessageIntervalKey, Number::integer(30));
    defaultsRegisterDefaults(defaults.get());
    gTarnwickAppDelegate = &delegate;
    showMessageDateDic = Dictionary::create(32);
    finder.launch();
    delegate.setup_axObserverCallback();
    desktop.runLoop().runUntilIdle();
  }
  ~Watching() {
    delegate.removeAXObserverCallback();
    gTarnwickAppDelegate = nullptr;
    showMessageDateDic.reset();
  }
  void settle() { desktop.runLoop().runUntilIdle(); }

  TempFolder settings;
  sim::Desktop desktop;
  sim::SimProcessManager processes{desktop};
  sim::SimWorkspace workspace{desktop, processes};
  sim::SimNotifications notifications;
  sim::SimUserDefaults defaults{settings.path()};
  sim::SimLog log;
  sim::SimFinder finder{desktop};
  TarnwickAppDelegate delegate;
};

// `interval` 0: every change posts; a long interval: every change comes before its due date.
void statusChange(benchmark::State& state, std::int64_t interval) {
  Watching world;
  defaultsSetInteger_forKey(interval, str(kShowProgressMessageIntervalKey));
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
    Watching world;
    defaultsSetInteger_forKey(0, str(kShowProgressMessageIntervalKey));
    std::size_t handles = world.desktop.liveHandles();
    std::size_t objects = Object::liveCount();
    long before = residentKiB();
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
    state.counters["rss_before_KiB"] = static_cast<double>(before);
    state.counters["rss_after_KiB"] = static_cast<double>(residentKiB());
    state.counters["extra_handles"] = static_cast<double>(world.desktop.liveHandles() - handles);
    // Each window leaves its due date behind (the map is never pruned) and its posts are recorded.
    state.counters["extra_objects/window"] = static_cast<double>(Object::liveCount() - objects) / static_cast<double>(windows);
    state.counters["posts"] = static_cast<double>(world.notifications.posted().size());
  }
}

}  // namespace

BENCHMARK(BM_progressPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_earlyStatusChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_copyWindowsInARow)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
