// Saving a catalog safely.
#pragma once
#include <cstdio>

#include "ambrel.h"

namespace ambrel {

// Saving.  A dump function writes a catalog to a stream.
using DumpFn = void (*)(void *catalog, FILE *out);
// Writes the catalog to path through a temporary file in the same directory
// that then replaces it.  Returns 0, or prints the failure and returns -1.
int saveCatalog(const char *path, DumpFn dump, void *catalog);

}  // namespace ambrel
