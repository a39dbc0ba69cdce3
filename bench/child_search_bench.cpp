// Searching many children: requests and time per child for the all-matches searches.

#include <benchmark/benchmark.h>

#include "accessibility/UIElement.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"

using namespace platform;

namespace {

// A window with `count` static texts; every other one has a value that the searches want.
struct WideWindow {
  explicit WideWindow(int count) {
    desktop.setRecording(false);
    pid_t pid = desktop.launch({"com.example.wide", "Wide", "/Applications/Wide.app"}, "AXApplication\n++AXWindow #w");
    window = desktop.element(pid, "w");
    for (int i = 0; i < count; ++i) {
      Ref<Element> child = desktop.addChild(window.get(), "AXStaticText");
      desktop.setAttribute(child.get(), "AXValue", String::create(i % 2 ? "Copying 3 items" : "Preparing"));
    }
    desktop.resetRequests();
  }
  sim::Desktop desktop;
  Ref<Element> window;
};

template <class Search>
void searchChildren(benchmark::State& state, Search search) {
  const auto count = static_cast<int>(state.range(0));
  WideWindow wide(count);
  for (auto _ : state) {
    ReleaseScope scope;
    Ref<Array> matches = search(wide.window.get());
    if (!matches || matches->count() != static_cast<std::size_t>(count / 2)) state.SkipWithError("wrong matches");
  }
  const double children = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["requests/child"] = static_cast<double>(wide.desktop.totalRequests()) / children;
  state.counters["time/child"] = benchmark::Counter(children, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_copyElementsInChildren(benchmark::State& state) {
  searchChildren(state, [](Element* window) {
    return copyElementsInChildren(window, str("AXValue"), str("Copying 3 items"));
  });
}

void BM_copyElementsInChildrenByRegex(benchmark::State& state) {
  searchChildren(state, [](Element* window) {
    return copyElementsInChildrenByRegex(window, str("AXValue"), str("^Copying \\d+ items$"));
  });
}

}  // namespace

BENCHMARK(BM_copyElementsInChildren)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copyElementsInChildrenByRegex)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
