// What making a notification's body costs: a typical status text, and a megabyte one with a
// right-to-left override, of which only what the bound keeps is read.

#include <benchmark/benchmark.h>

#include <string>

#include "app/NotificationText.h"

namespace {

void BM_bodyOf(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(notificationBody(text));
  state.counters["bytes in"] = static_cast<double>(text.size());
  state.counters["bytes out"] = static_cast<double>(notificationBody(text).size());
}

const std::string kTypical = "42%\n60.0 MiB of 120.0 MiB \u2014 9 seconds remaining (6.9 MiB/sec)";
const std::string kHostile = "42%\ncopying \u202Etxt.exe " + std::string(1 << 20, 'x');

}  // namespace

BENCHMARK_CAPTURE(BM_bodyOf, typical, kTypical)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_bodyOf, megabyte_with_override, kHostile)->Unit(benchmark::kMicrosecond);
