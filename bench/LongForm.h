#pragma once
// Every benchmark runs its short form unless TARNWICK_BENCH_LONG is set (to anything but "0"
// or ""): the short form ends within a minute, the long one gives the figures quoted in notes.

#include <cstdlib>
#include <cstring>

inline bool longForm() {
  const char* setting = std::getenv("TARNWICK_BENCH_LONG");
  return setting && *setting && std::strcmp(setting, "0") != 0;
}

// `shortValue` by default, `longValue` in the long form.
template <typename T>
T shortOrLong(T shortValue, T longValue) {
  return longForm() ? longValue : shortValue;
}
