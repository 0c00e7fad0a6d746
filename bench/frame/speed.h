// Timing helpers for the library-speed programs: each measures a library's
// own in-memory speed on given data, the limit a front end can reach.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// Reads a whole file into memory; exits with a message on failure.
inline std::vector<unsigned char> readFile(const char *path) {
  std::vector<unsigned char> data;
  FILE *f = fopen(path, "rb");
  if (!f) {
    perror(path);
    exit(2);
  }
  unsigned char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  fclose(f);
  return data;
}

// Runs fn repeatedly for at least minSeconds (and at least once); returns the
// best time of one run in seconds.
template <class Fn>
double bestTime(Fn fn, double minSeconds = 1.0) {
  using clock = std::chrono::steady_clock;
  double best = 1e300, total = 0;
  int runs = 0;
  while (runs == 0 || total < minSeconds) {
    auto t0 = clock::now();
    fn();
    double s = std::chrono::duration<double>(clock::now() - t0).count();
    best = s < best ? s : best;
    total += s;
    runs++;
  }
  return best;
}

// Seconds since t0.
inline double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The last line a reference program writes on standard error: the seconds
// it spent preparing what the tool does not have to (the driver takes them
// off its wall time).
inline void reportSetup(double seconds) { fprintf(stderr, "setup %.6f\n", seconds); }

// One result line, read by bench/frame/benchlib.py: "<name> <seconds> <bytes>".
inline void report(const char *name, double seconds, unsigned long long bytes) {
  printf("%s %.6f %llu\n", name, seconds, bytes);
  fflush(stdout);
}

}  // namespace bench
