// File-system and console questions of the zstd tool, byte counts for
// people, and the tables of file names it works on.  Every file-status
// question can print a call trace (--trace-file-stat).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fs.h"

// A size that cannot be determined (no such file, or not a regular file).
constexpr uint64_t SIZE_UNKNOWN = ~0ull;

// The file status record used throughout the tool.
using stat_t = plat::FileStat;

// The module's own display level, copied from the front end after parsing.
// Before that it prints nothing.
void UTIL_setNoticeLevel(int level);
int UTIL_noticeLevel();

// ---- status and type tests (traced) ----

// Status by descriptor when fd >= 0, else by path.  True when obtained.
bool UTIL_stat(int fd, const char *path, stat_t *statbuf);
// The same question about a file whose status `taken` was obtained just
// before (kind none when that failed).  With the trace on it is asked again,
// so the trace shows every question; else the answer is the record.
bool UTIL_statAgain(int fd, const char *path, stat_t *statbuf, const stat_t *taken);
bool UTIL_isRegularFile(const char *path);
bool UTIL_isFdRegularFile(int fd);
bool UTIL_isDirectory(const char *path);
bool UTIL_isDirectoryStat(const stat_t *statbuf);
// Not traced.
bool UTIL_statIsRegular(const stat_t *statbuf);
uint64_t UTIL_statSize(const stat_t *statbuf);
// Named pipe / block device by an existing status record (not traced).
bool UTIL_isFIFOStat(const stat_t *statbuf);
bool UTIL_isBlockDevStat(const stat_t *statbuf);
// st_size of a regular file, else SIZE_UNKNOWN.
uint64_t UTIL_getFileSize(const char *path);
// Sum of the sizes; SIZE_UNKNOWN as soon as one size is unknown.
uint64_t UTIL_getTotalFileSize(const char *const *fileNames, unsigned nbFiles);
// True when both paths name the same existing file (identical texts always).
bool UTIL_isSameFile(const char *a, const char *b);
// UTIL_isSameFile for two paths whose status records were just obtained:
// asked again by path with the trace on, else answered from the records.
bool UTIL_isSameFileTaken(const char *a, const char *b, const stat_t *sa, const stat_t *sb);
// Same question answered from two status records taken earlier: true when
// they hold the same file identity.
bool UTIL_isSameFileStat(const char *a, const char *b, const stat_t *sa, const stat_t *sb);
// True when the path is a named pipe.
bool UTIL_isFIFO(const char *path);
// True for names of inherited descriptors ("/dev/fd/N", "/proc/self/fd/N").
bool UTIL_isFileDescriptorPipe(const char *path);
bool UTIL_isLink(const char *path);
// True when the stream is an interactive console, or pretends to be one.
bool UTIL_isConsole(FILE *stream);

// ---- changing files ----

// Sets permission bits of a regular file, through the descriptor when
// fd >= 0 (status taken when statbuf is nullptr).  Returns 0 when nothing needed doing, else the platform result.
int UTIL_chmod(int fd, const char *path, const stat_t *statbuf, uint32_t permissions);
// Copies the source's permission bits to a regular destination (its status
// just taken: dstTaken, if given).  Returns 0, 1 when the permission change
// failed, -1 when the destination has no status or is not a regular file.
int UTIL_setFileStat(int fd, const char *path, const stat_t *srcStat, const stat_t *dstTaken = nullptr);
// Sets the destination's modification time to the source's and its access
// time to now, for a regular destination only, through the descriptor when
// fd >= 0 (its status taken when dstStat is nullptr).  Returns 0 or -1.
int UTIL_utime(int fd, const char *path, const stat_t *dstStat, const stat_t *srcStat);

// ---- other services ----

// Asks a yes/no question on standard error and reads one answer from
// standard input.  Returns 0 to proceed, 1 to stop.
int UTIL_askConfirmation(const char *prompt, const char *abortMsg, const char *acceptableLetters,
                         int hasStdinInput);
// True when the name's extension equals one of the nullptr-terminated list.
bool UTIL_hasSuffixIn(const char *name, const char *const *extensions);
// Byte-wise comparison of two names through pointers to them (for qsort).
int UTIL_compareNames(const void *a, const void *b);
int UTIL_logicalCoreCount();
int UTIL_physicalCoreCount();

struct HumanSize {
  double amount;
  int decimals;
  const char *unitText;
};
HumanSize UTIL_humanSize(uint64_t size);

void UTIL_enableFileStatTrace();
// stream is stdin, stdout or stderr.
void UTIL_pretendConsole(FILE *stream);

// ---- file-name tables ----

struct FileNameTable {
  const char **fileNames;
  char *nameBuffer;  // owned block holding every name, or nullptr when borrowed
  size_t count;
  size_t capacity;
};

// An empty table of `slots` slots, or nullptr.
FileNameTable *UTIL_newFileNameTable(size_t slots);
// A table that takes ownership of the array and the block.
FileNameTable *UTIL_wrapFileNameTable(const char **names, size_t count, size_t capacity,
                                      char *nameBuffer);
void UTIL_dropFileNameTable(FileNameTable *table);
// Appends a borrowed name; the caller guarantees a free slot.
void UTIL_addFileName(FileNameTable *table, const char *name);
// Index of the first equal name, or -1.
int UTIL_findFileName(const FileNameTable *table, const char *name);
// A table owning the lines of a list file, or nullptr.
FileNameTable *UTIL_readFileList(const char *listPath);
// Copies of the first table's names followed by the second's; frees both.
FileNameTable *UTIL_joinFileNameTables(FileNameTable *first, FileNameTable *second);
// Replaces directories in *table by the regular files found under them.
// Returns the number of directories that could not be listed and entries
// that could not be examined.
int UTIL_expandDirectories(FileNameTable **table, bool keepLinks);
