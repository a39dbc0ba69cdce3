// Walking parent chains: requests and time per level for the lineage functions.

#include <benchmark/benchmark.h>

#include "accessibility/UIElement.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"

using namespace platform;

namespace {

// A single line of nested groups under one application, with `leaf` at the bottom; depth 0 leaves
// `leaf` at the application itself.
struct Chain {
  explicit Chain(int depth) {
    desktop.setRecording(false);
    pid_t pid = desktop.launch({"com.example.deep", "Deep", "/Applications/Deep.app"}, "AXApplication #app");
    leaf = desktop.element(pid, "app");
    for (int i = 0; i < depth; ++i) leaf = desktop.addChild(leaf.get(), "AXGroup");
  }
  // Declared before `leaf`, so it is destroyed after that reference is dropped.
  sim::Desktop desktop;
  Ref<Element> leaf;
};

template <Array* (*Walk)(Element*)>
void walk(benchmark::State& state) {
  const auto depth = static_cast<int>(state.range(0));
  Chain chain(depth);
  // Keeps requests made while building the chain out of requests/level.
  chain.desktop.resetRequests();
  for (auto _ : state) {
    // One scope per pass, so objects left to it don't pile up across iterations.
    ReleaseScope scope;
    benchmark::DoNotOptimize(Walk(chain.leaf.get()));
  }
  // The application counts as a level too: depth 10 gives 11 levels per walk.
  const double levels = static_cast<double>(depth + 1) * static_cast<double>(state.iterations());
  state.counters["requests/level"] = static_cast<double>(chain.desktop.totalRequests()) / levels;
  // Rate inverted: elapsed time divided by levels, giving seconds per level.
  state.counters["time/level"] = benchmark::Counter(levels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_roleLineageOfUIElement(benchmark::State& state) { walk<roleLineageOfUIElement>(state); }
void BM_lineageOfUIElement(benchmark::State& state) { walk<lineageOfUIElement>(state); }

}  // namespace

BENCHMARK(BM_roleLineageOfUIElement)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_lineageOfUIElement)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
