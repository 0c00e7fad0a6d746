#include "cpu.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

using InfoFn = BOOL(WINAPI *)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);

int systemProcessors() {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  return si.dwNumberOfProcessors > 0 ? static_cast<int>(si.dwNumberOfProcessors) : 1;
}

// Counts the processor cores (physical) or their logical processors, from
// the system's logical-processor information.  The function is looked up at
// run time: older systems lack it, and then the processor count stands in.
int countCores(bool logical) {
  HMODULE k32 = GetModuleHandleA("kernel32");
  InfoFn fn = k32 ? reinterpret_cast<InfoFn>(reinterpret_cast<void *>(
                        GetProcAddress(k32, "GetLogicalProcessorInformation")))
                  : nullptr;
  if (!fn) return systemProcessors();
  DWORD bytes = 0;
  SYSTEM_LOGICAL_PROCESSOR_INFORMATION *buf = nullptr;
  for (;;) {
    if (fn(buf, &bytes)) break;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      free(buf);
      return systemProcessors();
    }
    free(buf);
    buf = static_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION *>(malloc(bytes));
    if (!buf) {
      perror("zstd");
      exit(1);
    }
  }
  int count = 0;
  size_t entries = bytes / sizeof *buf;
  for (size_t i = 0; i < entries; i++) {
    if (buf[i].Relationship != RelationProcessorCore) continue;
    if (!logical) {
      count++;
      continue;
    }
    for (ULONG_PTR m = buf[i].ProcessorMask; m; m &= m - 1) count++;
  }
  free(buf);
  return count > 0 ? count : systemProcessors();
}

}  // namespace

int logicalCores() { return countCores(true); }
int physicalCores() { return countCores(false); }

int setHighPriority() { return SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS) ? 0 : -1; }

}  // namespace plat
