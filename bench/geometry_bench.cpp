// Geometry, hit tests and naming an element's application: requests and time per call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

#include "accessibility/UIElement.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"

using namespace platform;

namespace {

// The window spans 0 to 100 on both axes, so the hit test's point (50,50) lies inside it.
constexpr const char* kWindow = R"(AXApplication #app AXTitle="App"
++AXWindow #window AXSubrole="AXStandardWindow" AXPosition=point(0,0) AXSize=size(100,100)
)";

void BM_getWindowPositionSizeSubrole(benchmark::State& state) {
  sim::Desktop desktop;
  desktop.setRecording(false);
  Ref<Element> window = desktop.element(desktop.launch({"com.example.app", "App", "/A.app"}, kWindow), "window");
  for (auto _ : state) {
    // A scope for each iteration, so that what is left to it is released before the next call
    // instead of piling up over the run.
    ReleaseScope scope;
    CGPoint position;
    CGSize size;
    String* subrole = nullptr;
    benchmark::DoNotOptimize(getWindowPositionSizeSubrole(window.get(), &position, &size, &subrole));
  }
  state.counters["requests/call"] =
      static_cast<double>(desktop.totalRequests()) / static_cast<double>(state.iterations());
}

// The point lies only in the backmost application's window, so every application is looked at.
void BM_copyUIElementAtXY(benchmark::State& state) {
  sim::Desktop desktop;
  desktop.setRecording(false);
  const auto applications = state.range(0);
  // Launched first, this application ends up behind the others, whose windows span 200 to 300 and
  // miss the point. It counts as one of the total, so the loop starts at 1: an argument of 10 adds
  // nine in front, and an argument of 1 adds none.
  desktop.launch({"com.example.back", "Back", "/Back.app"}, kWindow);
  for (std::int64_t i = 1; i < applications; ++i)
    desktop.launch({"com.example.front", "Front", "/Front.app"},
                   "AXApplication\n++AXWindow AXPosition=point(200,200) AXSize=size(100,100)\n");
  // Done before the counter is reset, so that any requests it makes stay out of the figures.
  set_systemWideElement();
  desktop.resetRequests();
  for (auto _ : state) benchmark::DoNotOptimize(copyUIElementAtXY(50, 50));
  const double calls = static_cast<double>(state.iterations());
  state.counters["requests/call"] = static_cast<double>(desktop.totalRequests()) / calls;
  // The rate is applications per second, and inverting it gives seconds per application: 1000
  // calls over 10 applications in 2 s come to 0.2 ms each.
  state.counters["time/application"] = benchmark::Counter(calls * static_cast<double>(applications),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The global would outlive this function's desktop, so it is set to null and its reference
  // dropped while the desktop still exists.
  Ref<Element>::adopt(std::exchange(_systemWideElement, nullptr));
}

void BM_copyApplicationNameOfUIElement(benchmark::State& state) {
  sim::Desktop desktop;
  desktop.setRecording(false);
  const auto depth = state.range(0);
  Ref<Element> leaf = desktop.element(desktop.launch({"com.example.app", "App", "/A.app"}, kWindow), "window");
  for (std::int64_t level = 0; level < depth; ++level) leaf = desktop.addChild(leaf.get(), "AXGroup");
  desktop.resetRequests();
  for (auto _ : state) benchmark::DoNotOptimize(copyApplicationNameOfUIElement(leaf.get()));
  // The groups plus the window and the application above them: a depth of 10 makes 12 levels per
  // call.
  const double levels = static_cast<double>(depth + 2) * static_cast<double>(state.iterations());
  state.counters["requests/level"] = static_cast<double>(desktop.totalRequests()) / levels;
  state.counters["time/level"] = benchmark::Counter(levels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_getWindowPositionSizeSubrole)->Unit(benchmark::kMicrosecond);
// The argument is the number of applications here and the number of nested groups below; per-unit
// counters let the sizes be compared directly.
BENCHMARK(BM_copyUIElementAtXY)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_copyApplicationNameOfUIElement)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
