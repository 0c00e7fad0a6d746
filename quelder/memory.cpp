// --maxmem: libxml2's allocator replaced by wrappers around its counting
// allocator that refuse any request taking the bytes in use past the limit.
#include <cstdint>
#include <cstring>

#include <libxml/xmlmemory.h>

#include "memory.h"

namespace {

// Process-wide: the allocator hooks receive no context.
int memoryLimit = 0;
int memoryExceeded = 0;

// True when adding `add` bytes and releasing `release` keeps the bytes in
// use within the limit; reaching it exactly is allowed.
bool allowed(size_t add, size_t release) {
  long long inUse = xmlMemUsed();
  if (add > static_cast<size_t>(INT64_MAX) ||
      inUse + static_cast<long long>(add) - static_cast<long long>(release) > memoryLimit) {
    memoryExceeded = 1;
    return false;
  }
  return true;
}

}  // namespace

void limitedFree(void *block) { xmlMemFree(block); }

void *limitedMalloc(size_t size) {
  if (!allowed(size, 0)) return nullptr;
  return xmlMemMalloc(size);
}

void *limitedRealloc(void *block, size_t size) {
  size_t old = block != nullptr ? xmlMemSize(block) : 0;
  if (!allowed(size, old)) return nullptr;
  return xmlMemRealloc(block, size);
}

char *limitedStrdup(const char *text) {
  if (text == nullptr) return nullptr;
  size_t n = strlen(text) + 1;
  if (!allowed(n, 0)) return nullptr;
  char *copy = static_cast<char *>(xmlMemMalloc(n));
  if (copy == nullptr) return nullptr;
  memcpy(copy, text, n);
  return copy;
}

void installMemoryLimit(int limit) {
  memoryLimit = limit;
  memoryExceeded = 0;
  xmlMemSetup(limitedFree, limitedMalloc, limitedRealloc, limitedStrdup);
}

int memoryLimitExceeded() { return memoryExceeded; }
