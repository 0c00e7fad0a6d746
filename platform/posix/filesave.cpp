#include "filesave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "signals.h"

namespace plat {

WholeFileSave::~WholeFileSave() { discard(); }

void WholeFileSave::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (temp_.empty()) return;
  unlink(temp_.c_str());
  removeOnTermination(nullptr);
  temp_.clear();
}

// Creates a new file beside `target`, exclusively.  Returns its descriptor
// and sets `name`, or returns -1 with errno set.
static int createBeside(const std::string &target, mode_t mode, std::string *name) {
  std::random_device seed;
  for (int attempt = 0; attempt < 100; attempt++) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(seed()));
    *name = target + suffix;
    int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int WholeFileSave::open(const char *target, uint32_t newMode) {
  discard();
  struct stat st;
  struct stat ls;
  bool exists = stat(target, &st) == 0;
  bool inPlace = !exists && lstat(target, &ls) == 0;  // a link to nothing
  if (exists) inPlace = !S_ISREG(st.st_mode) || st.st_nlink > 1;
  target_ = target;
  if (exists && !inPlace && lstat(target, &ls) == 0 && S_ISLNK(ls.st_mode)) {
    char *resolved = realpath(target, nullptr);
    if (resolved == nullptr) return -1;
    target_ = resolved;
    free(resolved);
  }
  if (exists && !inPlace) {
    // a file the user may not write is not replaced: the save fails
    int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return -1;
    close(probe);
  }
  if (!inPlace) {
    fd_ = createBeside(target_, exists ? (st.st_mode & 07777) : static_cast<mode_t>(newMode), &temp_);
    if (fd_ < 0) temp_.clear();  // a folder that takes no new file
  }
  if (fd_ < 0) {
    fd_ = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(newMode));
    return fd_;
  }
  removeOnTermination(temp_.c_str());
  if (exists) {
    // through the descriptor: the name could be another file by now
    fchmod(fd_, st.st_mode & 07777);
    if (fchown(fd_, st.st_uid, st.st_gid) != 0) {
      // only a privileged user may give a file away
    }
  }
  return fd_;
}

FILE *WholeFileSave::newStream() {
  int second = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (second < 0) return nullptr;
  FILE *f = fdopen(second, "wb");
  if (f == nullptr) {
    int e = errno;
    close(second);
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
  if (replacing() && fsync(fd_) != 0) err = errno;
  if (close(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  if (err == 0 && replacing() && rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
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
