// The full element description of a large element, and of the deepest element of a long
// parent chain: requests and time per description; and the attribute names of an element
// at the foot of chains of growing depth, whose cost does not grow with it.

#include <benchmark/benchmark.h>

#include <string>

#include "accessibility/UIElementUtilities.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"

using namespace platform;

namespace {

// 200 listed attributes (196 of the tree's own, AXRole, and AXParent, AXWindow and
// AXChildren that the desktop adds) of every value kind, and 20 described actions.
std::string bigElementLine() {
  const char* values[] = {"\"text\"", "42", "0.5", "true", "point(1,2)", "size(3,4)", "rect(1,2,3,4)", "range(5,6)"};
  std::string line = "AXGroup #big";
  for (int i = 0; i < 196; ++i) line += " AXAttribute" + std::to_string(i) + (i % 3 ? "=" : "*=") + values[i % 8];
  for (int i = 0; i < 20; ++i) line += " @AXAction" + std::to_string(i) + "=\"does " + std::to_string(i) + "\"";
  return line;
}

void BM_stringDescriptionOfUIElement(benchmark::State& state) {
  sim::Desktop desktop;
  desktop.setRecording(false);
  pid_t pid = desktop.launch({"com.example.big", "Big", "/Applications/Big.app"},
                             "AXApplication AXTitle=\"Big\"\n++AXWindow #w AXTitle=\"Window\"");
  Ref<Element> window = desktop.element(pid, "w");
  Ref<Element> big = desktop.addChildren(window.get(), bigElementLine());
  {
    ReleaseScope scope;
    Array* names = UIElementUtilities::attributeNamesOfUIElement(big.get());
    Array* actions = UIElementUtilities::actionNamesOfUIElement(big.get());
    if (!names || names->count() != 200 || !actions || actions->count() != 20) state.SkipWithError("wrong element");
  }
  desktop.resetRequests();
  std::size_t length = 0;
  for (auto _ : state) {
    ReleaseScope scope;
    length = UIElementUtilities::stringDescriptionOfUIElement(big.get())->length();
  }
  const double descriptions = static_cast<double>(state.iterations());
  state.counters["requests"] = static_cast<double>(desktop.totalRequests()) / descriptions;
  state.counters["bytes"] = static_cast<double>(length);
  state.counters["time"] = benchmark::Counter(descriptions, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A window, and under it a chain of `depth` groups; or the chain straight under the
// application, with no window above it.
struct Chain {
  Chain(std::int64_t depth, bool inWindow) {
    desktop.setRecording(false);
    pid_t pid = desktop.launch({"com.example.deep", "Deep", "/Applications/Deep.app"},
                               "AXApplication #app\n++AXWindow #w AXTitle=\"Window\"");
    leaf = desktop.element(pid, inWindow ? "w" : "app");
    for (std::int64_t i = 0; i < depth; ++i) leaf = desktop.addChild(leaf.get(), "AXGroup");
    desktop.resetRequests();
  }
  sim::Desktop desktop;
  Ref<Element> leaf;
};

void BM_attributeNamesAtTheFootOfAChain(benchmark::State& state) {
  Chain chain(state.range(0), state.range(1) != 0);
  if (!chain.leaf) state.SkipWithError("no chain");
  for (auto _ : state) {
    ReleaseScope scope;
    benchmark::DoNotOptimize(UIElementUtilities::attributeNamesOfUIElement(chain.leaf.get()));
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["requests/call"] = static_cast<double>(chain.desktop.totalRequests()) / calls;
  state.counters["time/call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_stringDescriptionOfDeepElement(benchmark::State& state) {
  const auto depth = state.range(0);
  Chain chain(depth, false);
  if (!chain.leaf) state.SkipWithError("no chain");
  std::size_t length = 0;
  for (auto _ : state) {
    ReleaseScope scope;
    length = UIElementUtilities::stringDescriptionOfUIElement(chain.leaf.get())->length();
  }
  const double levels = static_cast<double>(depth + 1) * static_cast<double>(state.iterations());
  state.counters["requests/level"] = static_cast<double>(chain.desktop.totalRequests()) / levels;
  // The lineage indents each level one space more, so the text itself grows with the square.
  state.counters["bytes"] = static_cast<double>(length);
  state.counters["time/level"] = benchmark::Counter(levels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_stringDescriptionOfUIElement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_attributeNamesAtTheFootOfAChain)
    ->ArgNames({"depth", "inWindow"})
    ->ArgsProduct({{10, 1000, 100000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stringDescriptionOfDeepElement)->Arg(8000)->Unit(benchmark::kMillisecond);
