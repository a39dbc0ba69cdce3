// Searching many children: requests and time per child for the all-matches searches; and the
// regular-expression match where a backtracking matcher is slow: a long text, and an expression
// that nests alternatives over many children.

#include <benchmark/benchmark.h>

#include "accessibility/UIElement.h"
#include "platform/base/Regex.h"
#include "platform/base/ReleaseScope.h"
#include "platform/sim/Desktop.h"

using namespace platform;

namespace {

// A window with `count` static texts; every other one has a value that the searches want,
// unless all are given one value.
struct WideWindow {
  explicit WideWindow(int count, const std::string& value = {}) {
    desktop.setRecording(false);
    pid_t pid = desktop.launch({"com.example.wide", "Wide", "/Applications/Wide.app"}, "AXApplication\n++AXWindow #w");
    window = desktop.element(pid, "w");
    for (int i = 0; i < count; ++i) {
      Ref<Element> child = desktop.addChild(window.get(), "AXStaticText");
      std::string text = !value.empty() ? value : i % 2 ? "Copying 3 items" : "Preparing";
      desktop.setAttribute(child.get(), "AXValue", String::create(text));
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

// 1 MiB of digits and then a letter, where none of these match: a backtracking matcher retries
// each from every digit.
void BM_regexOverOneMebibyte(benchmark::State& state) {
  const char* expressions[] = {"\\d+$", "\\d+ items", "[ab]y|xz", "(\\d|\\d\\d)+!"};
  const char* expression = expressions[state.range(0)];
  Ref<String> text = String::create(std::string(1 << 20, '7') + "x");
  Regex regex(str(expression));
  for (auto _ : state) benchmark::DoNotOptimize(regex.matches(text.get()));
  state.SetLabel(expression);
}

// Thirty "a" and a "!" in every child: `(a|aa)+$` has exponentially many ways to fail on each.
void BM_pathologicalRegexOverChildren(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  WideWindow wide(count, std::string(30, 'a') + "!");
  for (auto _ : state) {
    ReleaseScope scope;
    Ref<Array> matches = copyElementsInChildrenByRegex(wide.window.get(), str("AXValue"), str("(a|aa)+$"));
    if (!matches || matches->count() != 0) state.SkipWithError("wrong matches");
  }
  const double children = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["time/child"] =
      benchmark::Counter(children, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_copyElementsInChildren)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_copyElementsInChildrenByRegex)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_regexOverOneMebibyte)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pathologicalRegexOverChildren)->Arg(10000)->Unit(benchmark::kMillisecond);
