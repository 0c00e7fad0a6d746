// Saving a catalog without ever leaving a half-written one: the dump goes
// through a whole-file save, which replaces the catalog once every write and
// the close have succeeded.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ambrel.h"
#include "filesave.h"
#include "save.h"

namespace ambrel {

namespace {

void reportWriteError(const char *path, int err) {
  fprintf(stderr, "could not save %s: %s\n", path, strerror(err));
}

// Flushes and closes f; returns 0, or an errno value.
int closeStream(FILE *f) {
  int err = 0;
  if (fflush(f) != 0 || ferror(f)) err = errno ? errno : EIO;
  if (fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
  return err;
}

}  // namespace

int saveCatalog(const char *path, DumpFn dump, void *catalog) {
  plat::WholeFileSave file;
  FILE *f = file.open(path) < 0 ? nullptr : file.newStream();
  if (!f) {
    fprintf(stderr, "could not open %s for saving\n", path);
    return -1;
  }
  errno = 0;
  dump(catalog, f);
  int err = closeStream(f);
  if (err == 0 && file.commit() != 0) err = errno;
  if (err != 0) {
    reportWriteError(path, err);
    return -1;
  }
  return 0;
}

}  // namespace ambrel
