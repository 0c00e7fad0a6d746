/*
 * Implements the file-system services directly on POSIX calls, passing their 0 or -1 result and
 * errno through to the caller. The status functions share one path: the system's record is taken
 * by name, by link or by descriptor, and then translated into the portable FileStat. Descriptors
 * that are opened or duplicated here are marked close-on-exec, so a program started later does not
 * inherit them. Apart from the files themselves no state is kept between calls.
 */
#include "fs.h"
#include "values.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

static FileKind kindOf(mode_t m) {
  if (S_ISREG(m)) return FileKind::regular;
  if (S_ISDIR(m)) return FileKind::directory;
  if (S_ISLNK(m)) return FileKind::link;
  if (S_ISFIFO(m)) return FileKind::fifo;
  if (S_ISBLK(m)) return FileKind::block;
  if (S_ISCHR(m)) return FileKind::character;
  if (S_ISSOCK(m)) return FileKind::socket;
  return FileKind::other;
}

// The type bits of st_mode go into `kind` and only the low twelve bits into `mode`: 0100644
// becomes a regular file with mode 0644. The mask 07777 also keeps set-user-ID, set-group-ID and
// sticky.
static void fill(const struct stat &s, FileStat *st) {
  st->kind = kindOf(s.st_mode);
  st->size = static_cast<uint64_t>(s.st_size);
  st->mode = static_cast<uint32_t>(s.st_mode & 07777);
  st->dev = static_cast<uint64_t>(s.st_dev);
  st->ino = static_cast<uint64_t>(s.st_ino);
  st->links = static_cast<uint64_t>(s.st_nlink);
  st->uid = static_cast<uint32_t>(s.st_uid);
  st->gid = static_cast<uint32_t>(s.st_gid);
  st->atime = {s.st_atim.tv_sec, s.st_atim.tv_nsec};
  st->mtime = {s.st_mtim.tv_sec, s.st_mtim.tv_nsec};
}

// The record is cleared before the call, so a failure leaves kind none, which sameFile() never
// matches.
int statPath(const char *path, FileStat *st) {
  struct stat s;
  *st = FileStat{};
  if (stat(path, &s) != 0) return -1;
  fill(s, st);
  return 0;
}

int statLink(const char *path, FileStat *st) {
  struct stat s;
  *st = FileStat{};
  if (lstat(path, &s) != 0) return -1;
  fill(s, st);
  return 0;
}

int statFd(int fd, FileStat *st) {
  struct stat s;
  *st = FileStat{};
  if (fstat(fd, &s) != 0) return -1;
  fill(s, st);
  return 0;
}

int statStream(FILE *f, FileStat *st) { return statFd(fileno(f), st); }

// The kind test is needed because two cleared records both have dev 0 and ino 0 and would
// otherwise compare equal.
bool sameFile(const FileStat &a, const FileStat &b) {
  return a.kind != FileKind::none && b.kind != FileKind::none && a.dev == b.dev && a.ino == b.ino;
}

int setMode(const char *path, uint32_t mode) { return chmod(path, static_cast<mode_t>(mode)); }

// The order is fixed by utimensat() and futimens(): access time first, modification time second.
static void toTimespecs(const FileTime &atime, const FileTime &mtime, struct timespec ts[2]) {
  ts[0].tv_sec = static_cast<time_t>(atime.sec);
  ts[0].tv_nsec = static_cast<long>(atime.nsec);
  ts[1].tv_sec = static_cast<time_t>(mtime.sec);
  ts[1].tv_nsec = static_cast<long>(mtime.nsec);
}

int setTimes(const char *path, const FileTime &atime, const FileTime &mtime) {
  struct timespec ts[2];
  toTimespecs(atime, mtime, ts);
  return utimensat(AT_FDCWD, path, ts, 0);
}

int setModeOpen(int fd, const char *, uint32_t mode) { return fchmod(fd, static_cast<mode_t>(mode)); }

int setTimesOpen(int fd, const char *, const FileTime &atime, const FileTime &mtime) {
  struct timespec ts[2];
  toTimespecs(atime, mtime, ts);
  return futimens(fd, ts);
}

int copyOwner(const char *path, const FileStat &from) {
  return chown(path, static_cast<uid_t>(from.uid), static_cast<gid_t>(from.gid));
}

int openFile(const char *path, unsigned flags, uint32_t mode) {
  int f = 0;
  // The access modes are alternatives, not bits to combine, so they are chosen first; with neither
  // openRead nor openWrite the file is opened for reading. For example, openWrite | openCreate |
  // openExclusive gives O_WRONLY | O_CREAT | O_EXCL.
  if ((flags & openRead) && (flags & openWrite)) f = O_RDWR;
  else if (flags & openWrite) f = O_WRONLY;
  else f = O_RDONLY;
  if (flags & openCreate) f |= O_CREAT;
  if (flags & openExclusive) f |= O_EXCL;
  if (flags & openTruncate) f |= O_TRUNC;
  if (flags & openAppend) f |= O_APPEND;
  return open(path, f | O_CLOEXEC, static_cast<mode_t>(mode));
}

FILE *streamFromFd(int fd, const char *mode) { return fdopen(fd, mode); }

int removeFile(const char *path) { return unlink(path); }

int replaceFile(const char *from, const char *to) { return rename(from, to); }

int resolvePath(const char *path, std::string *resolved) {
  // With a null buffer realpath() allocates the result, which must be freed here. On failure
  // `resolved` is left as it was.
  char *r = realpath(path, nullptr);
  if (!r) return -1;
  *resolved = r;
  free(r);
  return 0;
}

int makeDirectory(const char *path, uint32_t mode) { return mkdir(path, static_cast<mode_t>(mode)); }

namespace {

FileKind kindOfEntry(const struct dirent *e) {
  switch (e->d_type) {
    case DT_REG: return FileKind::regular;
    case DT_DIR: return FileKind::directory;
    case DT_LNK: return FileKind::link;
    case DT_FIFO: return FileKind::fifo;
    case DT_BLK: return FileKind::block;
    case DT_CHR: return FileKind::character;
    case DT_SOCK: return FileKind::socket;
    // Some file systems report no type; the caller then has to ask for the status itself.
    default: return FileKind::none;
  }
}

}  // namespace

// Entries come in the order the system gives them, unsorted. `kinds` grows in step with `names`,
// so equal indexes describe the same entry. If the folder cannot be opened, both lists keep their
// old contents; after a read error they hold the entries read so far.
int listDirectory(const char *path, std::vector<std::string> *names, std::vector<FileKind> *kinds) {
  DIR *d = opendir(path);
  if (!d) return -1;
  names->clear();
  if (kinds) kinds->clear();
  // readdir() returns null both at the end and on an error; only errno tells them apart, so it is
  // cleared first.
  errno = 0;
  while (struct dirent *e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    names->emplace_back(e->d_name);
    if (kinds) kinds->push_back(kindOfEntry(e));
  }
  // Saved before closedir(), which may change errno.
  int err = errno;
  closedir(d);
  if (err != 0) {
    errno = err;
    return -1;
  }
  return 0;
}

int seek64(FILE *f, int64_t offset, int whence) { return fseeko(f, static_cast<off_t>(offset), whence); }

int64_t tell64(FILE *f) { return static_cast<int64_t>(ftello(f)); }

int64_t sizeOfFd(int fd) {
  struct stat s;
  if (fstat(fd, &s) != 0) return -1;
  return static_cast<int64_t>(s.st_size);
}

// The duplicate shares the file position and status flags with the original, so a seek on one
// moves both.
int duplicateFd(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int closeFd(int fd) { return close(fd); }

// Only interruptions are retried. The count may be less than `size`, and the caller must then
// write the rest.
int64_t writeFd(int fd, const void *data, size_t size) {
  ssize_t n;
  do {
    n = write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  return static_cast<int64_t>(n);
}

int64_t readFd(int fd, void *buf, size_t n) {
  for (;;) {
    ssize_t got = read(fd, buf, n);
    if (got >= 0) return static_cast<int64_t>(got);
    if (errno != EINTR) return -1;
  }
}

int truncateFd(int fd, uint64_t size) { return ftruncate(fd, static_cast<off_t>(size)); }

// Compares the device number the node stands for (st_rdev), not the node's own identity, so
// another node for the same device also matches.
bool isNullDevice(int fd) {
  struct stat s, null;
  return fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && stat(nullDevice, &null) == 0 && S_ISCHR(null.st_mode) &&
         s.st_rdev == null.st_rdev;
}

bool isAppendMode(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_APPEND) != 0;
}

// Moving by 0 from the current position changes nothing, but fails on a descriptor that cannot
// seek.
bool canSeek(int fd) { return lseek(fd, 0, SEEK_CUR) != -1; }

int removeFileEvenReadOnly(const char *path) { return unlink(path); }

}  // namespace plat
