// What making a notification's body costs: a typical status text, a megabyte one with a
// right-to-left override, of which only what the bound keeps is read, one of Indic syllables
// and flags, which are cut between characters shown apart, and one of quotes escaped for a
// server that reads markup.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/NotificationText.h"

namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

void BM_bodyOf(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(notificationBody(text));
  state.counters["bytes in"] = static_cast<double>(text.size());
  state.counters["bytes out"] = static_cast<double>(notificationBody(text).size());
}

std::string quotesEscaped(std::string_view text) {
  std::string escaped;
  for (char c : text) escaped += c == '"' ? std::string_view("&quot;") : std::string_view(&c, 1);
  return escaped;
}

void BM_escapedBodyOf(benchmark::State& state, const std::string& text) {
  const std::string body = notificationBody(text);
  for (auto _ : state) benchmark::DoNotOptimize(spelledNotificationBody(body, quotesEscaped));
  state.counters["bytes out"] = static_cast<double>(spelledNotificationBody(body, quotesEscaped).size());
}

const std::string kTypical = "42%\n60.0 MiB of 120.0 MiB \u2014 9 seconds remaining (6.9 MiB/sec)";
const std::string kHostile = "42%\ncopying \u202Etxt.exe " + std::string(1 << 20, 'x');
// Hindi's "copy" (two letters, each with its vowel sign) and a flag.
const std::string kSyllables = repeated("\u0915\u0949\u092A\u0940 \U0001F1EE\U0001F1F3 ", 20000);
const std::string kQuotes(1 << 20, '"');

}  // namespace

BENCHMARK_CAPTURE(BM_bodyOf, typical, kTypical)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_bodyOf, megabyte_with_override, kHostile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_bodyOf, syllables_and_flags, kSyllables)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_escapedBodyOf, typical, kTypical)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_escapedBodyOf, megabyte_of_quotes, kQuotes)->Unit(benchmark::kMicrosecond);
