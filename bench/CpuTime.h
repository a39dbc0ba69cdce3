#pragma once
// The CPU time this process has used, in seconds: what a run costs, whatever else the
// machine is doing.

#include <ctime>

inline double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
