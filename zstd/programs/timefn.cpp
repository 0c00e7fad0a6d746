// Monotonic clock readings in nanoseconds.
#include "timefn.h"

#include <chrono>

// Reads the steady clock as a nanosecond count and gets elapsed time by subtracting an earlier
// reading from a fresh one.
TIME_t TIME_now() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<TIME_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

uint64_t TIME_spanNano(TIME_t start) { return TIME_now() - start; }

uint64_t TIME_spanMicro(TIME_t start) { return TIME_spanNano(start) / 1000; }
