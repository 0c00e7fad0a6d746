// Monotonic clock for progress, speed figures, adaptation and training.
#pragma once
#include <cstdint>

// Clock readings are nanosecond counts from an arbitrary origin.
using TIME_t = uint64_t;

// Current reading in nanoseconds.
TIME_t TIME_now();
// Nanoseconds since an earlier reading.
uint64_t TIME_spanNano(TIME_t start);
// Microseconds since an earlier reading (rounded down).
uint64_t TIME_spanMicro(TIME_t start);
