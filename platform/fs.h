// File-system services: status with identity, times and permissions,
// creation with flags and mode, removal, directories, 64-bit seek.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

enum class FileKind { none, regular, directory, link, fifo, block, character, socket, other };

struct FileTime {
  int64_t sec = 0;
  int64_t nsec = 0;
};

// A file's status.  `dev` and `ino` identify the file: two status records
// with equal identity describe the same file (on Windows: volume serial and
// file index).
struct FileStat {
  FileKind kind = FileKind::none;
  uint64_t size = 0;
  uint32_t mode = 0;  // permission bits
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t links = 0;
  uint32_t uid = 0;
  uint32_t gid = 0;
  FileTime atime;
  FileTime mtime;
};

// Status of a path, following links.  Returns 0, or -1 with errno set.
int statPath(const char *path, FileStat *st);
// Status of a path itself (a link is reported as a link).
int statLink(const char *path, FileStat *st);
// Status of an open descriptor.
int statFd(int fd, FileStat *st);
// Status of an open stream.
int statStream(FILE *f, FileStat *st);

// True when both records describe the same existing file.
bool sameFile(const FileStat &a, const FileStat &b);

// Sets the permission bits of a path.  Returns 0, or -1 with errno set.
int setMode(const char *path, uint32_t mode);
// Sets access and modification times.  Returns 0, or -1 with errno set.
int setTimes(const char *path, const FileTime &atime, const FileTime &mtime);
// The same for a file open as `fd` (named `path`): through the descriptor
// where the platform can, which asks no path lookup and cannot reach a file
// put in place of the name meanwhile; else by the path.
int setModeOpen(int fd, const char *path, uint32_t mode);
int setTimesOpen(int fd, const char *path, const FileTime &atime, const FileTime &mtime);
// Sets the owner and group to those of the record, where the platform has
// owners.  Returns 0, or -1 with errno set.
int copyOwner(const char *path, const FileStat &from);

// Creation flags for openFile.
enum OpenFlags : unsigned {
  openRead = 1u << 0,
  openWrite = 1u << 1,
  openCreate = 1u << 2,
  openExclusive = 1u << 3,  // fail when the path exists
  openTruncate = 1u << 4,
  openAppend = 1u << 5,
};
// Opens a descriptor in binary mode.  Returns it, or -1 with errno set.
int openFile(const char *path, unsigned flags, uint32_t mode);
// Wraps a descriptor into a stream ("rb", "wb", "ab"...).  Returns nullptr
// with errno set on failure; the descriptor is then still open.
FILE *streamFromFd(int fd, const char *mode);

// Removes a file (not a directory).  Returns 0, or -1 with errno set.
int removeFile(const char *path);
// Puts the file `from` in place of `to` in one step, replacing `to` when it
// exists (both on the same volume).  Returns 0, or -1 with errno set.
int replaceFile(const char *from, const char *to);
// The absolute name of an existing path, with every link resolved.  Returns
// 0, or -1 with errno set.
int resolvePath(const char *path, std::string *resolved);

// Creates a directory with the given mode.  Returns 0, or -1 with errno set.
int makeDirectory(const char *path, uint32_t mode);

// Reads the entries of a directory (without "." and "..").  With `kinds`,
// also what the listing itself says each entry is (none where it does not
// say; a link is not followed).  Returns 0, or -1 with errno set.
int listDirectory(const char *path, std::vector<std::string> *names, std::vector<FileKind> *kinds = nullptr);

// 64-bit seek and tell on a stream.  Return 0 / the offset, or -1.
int seek64(FILE *f, int64_t offset, int whence);
int64_t tell64(FILE *f);

// Size of an open descriptor's file, or -1.
int64_t sizeOfFd(int fd);

// A second descriptor for the same open file, or -1 with errno set.
int duplicateFd(int fd);

// Closes a descriptor.  Returns 0, or -1 with errno set.
int closeFd(int fd);

// One write on a descriptor.  Returns the bytes written, or -1 with errno set.
int64_t writeFd(int fd, const void *data, size_t size);

// Reads up to n bytes from a descriptor, retrying after interruptions.
// Returns the count read (0 at end of file), or -1 with errno set.
int64_t readFd(int fd, void *buf, size_t n);

// Sets the size of an open regular file.  Returns 0, or -1 with errno set.
int truncateFd(int fd, uint64_t size);

// True when the descriptor writes to the null device, which discards
// everything: a writer thread only adds hand-overs there.
bool isNullDevice(int fd);

// True when writes to the descriptor always go to the end of the file
// (opened for appending), so seeking forward cannot leave a hole.
bool isAppendMode(int fd);

// True when the descriptor's file can move its position (a file on disk),
// false for a pipe, a socket or a terminal.
bool canSeek(int fd);

// Removes a file even when it is marked read-only.  POSIX needs nothing
// more than the plain removal (the directory's permissions decide, and the
// file's mode is left alone); Windows clears the read-only attribute of the
// path itself first and restores it when the removal fails.  Returns 0, or
// -1 with errno set.
int removeFileEvenReadOnly(const char *path);

}  // namespace plat
