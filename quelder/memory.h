// Memory accounting (--maxmem): libxml2's allocator behind counting wrappers.
#pragma once
#include <cstddef>

// Replaces libxml2's allocator by counting wrappers refusing to go past limit.
void installMemoryLimit(int limit);
// 1 once a request was refused.
int memoryLimitExceeded();

void limitedFree(void *block);
void *limitedMalloc(size_t size);
void *limitedRealloc(void *block, size_t size);
char *limitedStrdup(const char *text);
