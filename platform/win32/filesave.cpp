// Whole-file saves on Windows: the temporary beside the target takes its
// place through ReplaceFile, which keeps the target's attributes and
// security, or else a write-through move.
#include "filesave.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <random>

#include "fs.h"
#include "signals.h"
#include "win32/errors.h"

namespace plat {

WholeFileSave::~WholeFileSave() { discard(); }

void WholeFileSave::discard() {
  if (fd_ >= 0) closeFd(fd_);
  fd_ = -1;
  if (temp_.empty()) return;
  DeleteFileA(temp_.c_str());
  removeOnTermination(nullptr);
  temp_.clear();
}

// Creates a new file beside `target`, exclusively.  Returns its descriptor
// and sets `name`, or returns -1 with errno set.
static int createBeside(const std::string &target, uint32_t mode, std::string *name) {
  std::random_device seed;
  for (int attempt = 0; attempt < 100; attempt++) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(seed()));
    *name = target + suffix;
    int fd = openFile(name->c_str(), openWrite | openCreate | openExclusive, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int WholeFileSave::open(const char *target, uint32_t newMode) {
  discard();
  FileStat st, ls;
  bool exists = statPath(target, &st) == 0;
  bool inPlace = !exists && statLink(target, &ls) == 0;  // a link to nothing
  if (exists) inPlace = st.kind != FileKind::regular || st.links > 1;
  target_ = target;
  if (exists && !inPlace && statLink(target, &ls) == 0 && ls.kind == FileKind::link &&
      resolvePath(target, &target_) != 0)
    return -1;
  if (exists && !inPlace) {
    // a read-only file is not replaced: the save fails
    int probe = openFile(target_.c_str(), openWrite, 0);
    if (probe < 0) return -1;
    closeFd(probe);
  }
  if (!inPlace) {
    fd_ = createBeside(target_, exists ? st.mode : newMode, &temp_);
    if (fd_ < 0) temp_.clear();  // a folder that takes no new file
  }
  if (fd_ < 0) {
    fd_ = openFile(target, openWrite | openCreate | openTruncate, newMode);
    return fd_;
  }
  removeOnTermination(temp_.c_str());
  return fd_;
}

FILE *WholeFileSave::newStream() {
  int second = duplicateFd(fd_);
  if (second < 0) return nullptr;
  FILE *f = streamFromFd(second, "wb");
  if (f == nullptr) {
    int e = errno;
    closeFd(second);
    errno = e;
  }
  return f;
}

int WholeFileSave::commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  int err = 0;
  if (replacing() && _commit(fd_) != 0) err = errno;
  if (closeFd(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  if (err == 0 && replacing() &&
      !ReplaceFileA(target_.c_str(), temp_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) &&
      replaceFile(temp_.c_str(), target_.c_str()) != 0)
    err = errno;
  if (err != 0) {
    discard();
    errno = err;
    return -1;
  }
  if (replacing()) {
    removeOnTermination(nullptr);
    temp_.clear();
  }
  return 0;
}

}  // namespace plat
