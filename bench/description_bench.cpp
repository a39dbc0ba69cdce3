// The full element description of a large element: requests and time per description.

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

}  // namespace

BENCHMARK(BM_stringDescriptionOfUIElement)->Unit(benchmark::kMicrosecond);
