/*
 * Counts processors for the caller and raises the process priority. The physical count falls back
 * to the logical one, which itself never goes below 1.
 */
#include "cpu.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace plat {

int logicalCores() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

// Counts distinct (physical id, core id) pairs of /proc/cpuinfo.
int physicalCores() {
  FILE *f = fopen("/proc/cpuinfo", "r");
  if (!f) return logicalCores();
  std::set<std::pair<int, int>> cores;
  char line[256];
  int phys = 0;
  while (fgets(line, sizeof line, f)) {
    int v;
    // Hyperthreads repeat the same pair, so the set keeps one: entries (0,0), (0,0), (0,1), (0,1)
    // give 2 cores.
    if (sscanf(line, "physical id : %d", &v) == 1) phys = v;
    else if (sscanf(line, "core id : %d", &v) == 1) cores.insert({phys, v});
  }
  fclose(f);
  return cores.empty() ? logicalCores() : static_cast<int>(cores.size());
}

int setHighPriority() { return setpriority(PRIO_PROCESS, 0, -20); }

}  // namespace plat
