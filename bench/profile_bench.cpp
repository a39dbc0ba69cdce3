// A progress post in a real file manager's captured copy window (thunar's, six jobs): the
// requests a status change past its due date costs once the parts are found, and what
// finding them cost when the window was recognised.

#include <benchmark/benchmark.h>

#include "tests/support/WatchedFileManager.h"

using namespace platform;

namespace {

void BM_thunarProgressPost(benchmark::State& state) {
  WatchedFileManager world;
  pid_t thunar = world.launch("thunar");
  world.watch();
  world.watcher->setInterval(0);
  world.desktop.resetRequests();
  Ref<Element> window = world.open(thunar, capturedWindow("thunar-three-jobs"));
  const auto recognised = static_cast<double>(world.desktop.totalRequests());
  std::vector<WatchedFileManager::Job> jobs = world.jobsOf(window.get());
  world.desktop.resetRequests();
  std::size_t posted = world.notifications.posted().size();
  for (auto _ : state) {
    world.desktop.runLoop().advance(0.001);
    world.desktop.setAttribute(jobs.front().status.get(), kAXValueAttribute, String::create("About a minute"));
    world.settle();
  }
  auto events = static_cast<double>(state.iterations());
  state.counters["requests/event"] = static_cast<double>(world.desktop.totalRequests()) / events;
  state.counters["posts/event"] = static_cast<double>(world.notifications.posted().size() - posted) / events;
  state.counters["requests to recognise"] = recognised;
  jobs.clear();
  world.desktop.destroy(window.get());
  world.settle();
}

}  // namespace

BENCHMARK(BM_thunarProgressPost);
