// Saving a catalog without ever leaving a half-written one: the dump goes to
// a temporary file beside the catalog, which replaces it once every write
// and the close have succeeded.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "ambrel.h"
#include "fs.h"
#include "save.h"

namespace ambrel {

namespace {

// A stream that is closed on every path; close() reports the result.
class Stream {
 public:
  explicit Stream(FILE *f) : f_(f) {}
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;
  ~Stream() {
    if (f_) fclose(f_);
  }
  FILE *get() const { return f_; }
  // Flushes and closes; returns 0, or an errno value.
  int close() {
    int err = 0;
    if (fflush(f_) != 0 || ferror(f_)) err = errno ? errno : EIO;
    if (fclose(f_) != 0 && err == 0) err = errno ? errno : EIO;
    f_ = nullptr;
    return err;
  }

 private:
  FILE *f_;
};

// A temporary file that is removed unless it was put in place.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;
  ~TempFile() {
    if (!name_.empty()) plat::removeFile(name_.c_str());
  }
  // Creates a new file named after target; returns its stream or nullptr.
  FILE *create(const std::string &target) {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; attempt++) {
      char suffix[32];
      snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(seed()));
      std::string name = target + suffix;
      // "x": fail rather than reuse a name that exists
      FILE *f = fopen(name.c_str(), "wbx");
      if (f) {
        name_ = name;
        return f;
      }
      if (errno != EEXIST) return nullptr;
    }
    return nullptr;
  }
  const char *name() const { return name_.c_str(); }
  void release() { name_.clear(); }

 private:
  std::string name_;
};

void reportWriteError(const char *path, int err) {
  fprintf(stderr, "could not save %s: %s\n", path, strerror(err));
}

// Dumps the catalog into f (opened for path, or nullptr when that failed)
// and closes it.  Returns 0, or -1 after reporting the failure.
int writeDump(FILE *f, const char *path, DumpFn dump, void *catalog) {
  if (!f) {
    fprintf(stderr, "could not open %s for saving\n", path);
    return -1;
  }
  Stream out(f);
  dump(catalog, out.get());
  if (int err = out.close()) {
    reportWriteError(path, err);
    return -1;
  }
  return 0;
}

// True when the existing file at path may be opened for writing; opening it
// without truncation leaves it as it is.
bool isWritable(const char *path) {
  int fd = plat::openFile(path, plat::openWrite, 0);
  if (fd < 0) return false;
  plat::closeFd(fd);
  return true;
}

}  // namespace

int saveCatalog(const char *path, DumpFn dump, void *catalog) {
  plat::FileStat st;
  bool exists = plat::statPath(path, &st) == 0;
  // A device or the like cannot be replaced: written straight into.
  if (exists && st.kind != plat::FileKind::regular) return writeDump(fopen(path, "wb"), path, dump, catalog);
  // Through a link the file it names is replaced, the link stays.
  std::string target = path;
  if (exists && plat::resolvePath(path, &target) != 0) target = path;
  // A file that may not be written is not replaced either, although its
  // directory would allow it.
  if (exists && !isWritable(target.c_str())) return writeDump(nullptr, path, dump, catalog);

  TempFile temp;
  if (writeDump(temp.create(target), path, dump, catalog) != 0) return -1;
  if (exists) {
    if (plat::setMode(temp.name(), st.mode) != 0) {
      reportWriteError(path, errno);
      return -1;
    }
    plat::copyOwner(temp.name(), st);  // only possible for privileged users
  }
  if (plat::replaceFile(temp.name(), target.c_str()) != 0) {
    reportWriteError(path, errno);
    return -1;
  }
  temp.release();
  return 0;
}

}  // namespace ambrel
