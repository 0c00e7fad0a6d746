/*
 * Backs the test services with direct POSIX calls; several functions hand back the call's own 0 or
 * -1 and leave errno as the call set it. Capture is the one type with state: a memory stream fills
 * a heap buffer that the object owns until it is destroyed. The constants tell tests which
 * platform features they can count on, and the two access checks compare the effective user with
 * root.
 */
#include "testsys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testsys {

const bool kSystemCodePages = false;
const bool kLibxmlWideNames = false;

Capture::Capture() { f_ = open_memstream(&buf_, &size_); }

Capture::~Capture() {
  if (f_) fclose(f_);
  free(buf_);
}

// Closing comes first because open_memstream brings buf_ and size_ up to date only on a flush or
// close. The null f_ keeps the destructor from closing twice, and a second call returns the same
// text.
std::string Capture::text() {
  if (f_) fclose(f_);
  f_ = nullptr;
  return std::string(buf_ ? buf_ : "", size_);
}

void unsetEnvironment(const char *name) { unsetenv(name); }

std::string makeTempDir(const char *prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
  return mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
}

bool removeTree(const std::string &dir) {
  // chmod runs first because rm cannot empty a folder that lacks write and search permission.
  std::string cmd = "chmod -R u+rwx '" + dir + "' && rm -rf '" + dir + "'";
  return system(cmd.c_str()) == 0;
}

int hardLink(const char *existing, const char *name) { return link(existing, name); }

int makePipe(int fds[2]) { return pipe(fds); }

uint32_t keptMode(uint32_t mode) { return mode; }

const bool kHasSymlinks = true;
const bool kHasFifos = true;
int symbolicLink(const char *target, const char *name) { return symlink(target, name); }
int makeFifo(const char *path, uint32_t mode) { return mkfifo(path, static_cast<mode_t>(mode)); }

int openRenamable(const char *path, uint32_t mode) {
  return open(path, O_WRONLY | O_CREAT | O_TRUNC, static_cast<mode_t>(mode));
}

int setModifiedTime(const char *path, int64_t sec, long nsec) {
  // The first entry is the access time, which UTIME_OMIT leaves alone.
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(sec), nsec}};
  return utimensat(AT_FDCWD, path, times, 0);
}

int modifiedTime(const char *path, int64_t *sec, long *nsec) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  *sec = st.st_mtim.tv_sec;
  *nsec = st.st_mtim.tv_nsec;
  return 0;
}

int modeOf(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

int resizeFile(const char *path, uint64_t size) { return truncate(path, static_cast<off_t>(size)); }

bool isSymlink(const char *path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

const char *const kFullDevice = "/dev/full";

bool writesEveryFile() { return geteuid() == 0; }

bool readsEveryFolder() { return geteuid() == 0; }

bool keepsAccessTimes() { return true; }

int openDescriptors() {
  int n = 0;
  for (int fd = 0; fd < 1024; fd++) n += fcntl(fd, F_GETFD) != -1;
  return n;
}

const bool kFileHoles = true;

int64_t allocatedBytes(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_blocks) * 512;
}

const char *const kDigit = "[0-9]";

const bool kHasFork = true;

int exitStatusInChild(int (*body)(void *), void *arg) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  // _exit skips exit handlers and the flushing of stdio buffers copied from the parent, which
  // would otherwise be written twice. The parent sees only the low 8 bits of the result, so 256
  // arrives as 0.
  if (pid == 0) _exit(body(arg));
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testsys
