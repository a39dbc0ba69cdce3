#pragma once
// Heap in use by this process as the allocator counts it: what is allocated and not freed,
// small blocks and mapped large ones. Unlike the resident size, which lags behind and seldom
// shrinks, it shows memory that a run keeps.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>

inline std::size_t heapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Counters "heap_before_MB" and "heap_after_MB": the heap in use at `before` and now.
inline void reportHeap(benchmark::State& state, std::size_t before) {
  constexpr double kMB = 1024.0 * 1024.0;
  state.counters["heap_before_MB"] = static_cast<double>(before) / kMB;
  state.counters["heap_after_MB"] = static_cast<double>(heapInUse()) / kMB;
}
