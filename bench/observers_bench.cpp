// Observer subscriptions at scale: the cost per window of subscribing to two of its
// notifications, having one reported and delivered, and unsubscribing again, with 10,000 to
// 100,000 windows subscribed at once. Each call finds its subscription directly, so the cost
// per window stays flat but for what larger tables cost in cache misses.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Observers.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"

using namespace platform;

namespace {

const char* const kNotifications[] = {"AXUIElementDestroyed", "AXTitleChanged"};

std::size_t gDelivered = 0;
void countDelivery(Observer*, Element*, String*, void*) { ++gDelivered; }

void BM_subscriptionsPerWindow(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  sim::Desktop desktop;
  desktop.setRecording(false);
  pid_t pid = desktop.launch({"com.example.windows", "Windows", "/Applications/Windows.app"}, "AXApplication #app");
  Ref<Element> app = desktop.element(pid, "app");
  std::vector<Ref<Element>> windows;
  for (std::size_t i = 0; i < count; ++i) windows.push_back(desktop.addChild(app.get(), "AXWindow"));
  Ref<Observer> observer;
  AXObserverCreate(pid, countDelivery, observer.InitializeInto());
  CFRunLoopAddSource(AXObserverGetRunLoopSource(observer.get()), str(kCFRunLoopDefaultMode));

  // One round first, so the tables have grown to size, as a long-running watcher's have.
  auto round = [&] {
    ReleaseScope scope;
    for (const Ref<Element>& window : windows)
      for (const char* notification : kNotifications)
        AXObserverAddNotification(observer.get(), window.get(), str(notification), nullptr);
    for (const Ref<Element>& window : windows) {
      postAccessibilityNotification(window.get(), str("AXTitleChanged"), nullptr);
      desktop.runLoop().runUntilIdle();
    }
    for (const Ref<Element>& window : windows)
      for (const char* notification : kNotifications)
        AXObserverRemoveNotification(observer.get(), window.get(), str(notification));
  };
  round();
  gDelivered = 0;
  for (auto _ : state) round();
  if (gDelivered != count * static_cast<std::size_t>(state.iterations())) state.SkipWithError("deliveries lost");
  const double perWindow = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["time/window"] =
      benchmark::Counter(perWindow, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_subscriptionsPerWindow)->Arg(10'000)->Arg(30'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
