// Small services of the unit tests that differ by platform, with a POSIX and
// a Windows body, so that the GoogleTest tables run on both.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace testsys {

// A stream whose text a test reads back once the code under test wrote it.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture &) = delete;
  Capture &operator=(const Capture &) = delete;
  FILE *stream() { return f_; }
  // Closes the stream and returns everything written to it.
  std::string text();

 private:
  FILE *f_ = nullptr;
  char *buf_ = nullptr;
  size_t size_ = 0;
};

// Whether the code pages are the system's own (Windows), not the C
// library's converters: the two differ on a few undefined bytes.
extern const bool kSystemCodePages;

// Removes a variable from the process environment.
void unsetEnvironment(const char *name);

// Whether libxml2 turns file names into wide strings before it opens them
// (Windows): that conversion reads through a refused allocation, so tests
// that refuse every allocation in turn cannot run there.
extern const bool kLibxmlWideNames;

// A new, empty directory in the system's temporary folder whose name starts
// with prefix; "" when none could be made.  On Windows a death test runs
// again in a new process rather than a copy, so there the name comes from
// the running test and the child of a death test finds the parent's folder.
std::string makeTempDir(const char *prefix);

// Removes dir with everything in it, folders without permissions included;
// true when that worked.
bool removeTree(const std::string &dir);

// A second name for a file.  Returns 0, or -1 with errno set.
int hardLink(const char *existing, const char *name);

// A pipe: fds[0] reads what fds[1] writes.  Returns 0, or -1.
int makePipe(int fds[2]);

// The permission bits a file created or set with mode reports: all of them
// on POSIX; on Windows only the read-only attribute, as 0444 or 0666.
uint32_t keptMode(uint32_t mode);

// Whether an access time set on a file stays (Wine sets it to the present
// instead; the Windows build asks at run time whether it runs under Wine).
bool keepsAccessTimes();

// Symbolic links and FIFOs, where the platform has them for tests: Windows
// has no FIFO in the file system, and Wine makes no symbolic links.  Each
// returns 0, or -1 with errno set (always -1 where the flag is false).
extern const bool kHasSymlinks;
extern const bool kHasFifos;
int symbolicLink(const char *target, const char *name);
int makeFifo(const char *path, uint32_t mode);

// Creates or empties path for writing, opened so that it may be renamed
// while it is open (the C library of Windows opens files that may not be).
// Returns the descriptor, or -1 with errno set.
int openRenamable(const char *path, uint32_t mode);

// Sets the modification time of path, leaving its access time.  Returns 0,
// or -1 with errno set.
int setModifiedTime(const char *path, int64_t sec, long nsec);
// The modification time of path.  Returns 0, or -1 with errno set.
int modifiedTime(const char *path, int64_t *sec, long *nsec);
// The permission bits of path, or -1.
int modeOf(const char *path);

// Makes path size bytes long.  Returns 0, or -1 with errno set.
int resizeFile(const char *path, uint64_t size);

// Whether path itself is a symbolic link (false where the flag is).
bool isSymlink(const char *path);

// A device that takes no data, refusing each write for want of room, or
// nullptr where there is none (Windows).
extern const char *const kFullDevice;

// Whether this process writes every file whatever its permissions: root on
// POSIX, and on Windows whoever can open a read-only file for writing (Wine
// run by root can).
bool writesEveryFile();

// Whether this process reads every folder whatever its permissions (root
// on POSIX; on Windows folders have no such bits).
bool readsEveryFolder();

// How many descriptors of the C library are open now.
int openDescriptors();

// Whether files may have holes that take no room on the disk (on Windows
// only a file marked sparse has them), and how many bytes of the disk a file
// takes (-1 where unknown).
extern const bool kFileHoles;
int64_t allocatedBytes(const char *path);

// A regular expression for one decimal digit, for death tests (the Windows
// build of GoogleTest knows only its simple expressions).
extern const char *const kDigit;

// Whether a test can run code in a child process that starts as a copy of
// this one (fork); tests that need it skip, saying so, where it is missing.
extern const bool kHasFork;

// Runs body(arg) in such a child and returns the status the child exited
// with, or -1 when it could not run or did not exit normally.
int exitStatusInChild(int (*body)(void *), void *arg);

}  // namespace testsys
