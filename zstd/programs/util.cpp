// File-system and console questions, with the optional file-stat trace.
#include "util.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "cpu.h"
#include "display.h"
#include "values.h"

namespace {

bool traceOn = false;
// Doubles as the indent width: each traced call still open adds one space before the arrow, so a
// query made inside another appears one column further right.
int traceDepth = 0;
// These three flags can only turn the answer of UTIL_isConsole into yes. While a flag is false,
// the platform is asked about that stream.
bool pretendStdin = false;
bool pretendStdout = false;
bool pretendStderr = false;
// 0 means that no core count has been asked for yet; coreCount stores at least 1, so the platform
// is queried once.
int cachedCores = 0;

// Prints the entry line of a traced call and goes one level deeper.
void traceEnter(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Each call must be paired with one traceExit on every return path, or the indentation drifts for
// the rest of the run. That is why the functions below return through traceExit even on early
// exits.
void traceEnter(const char *fmt, ...) {
  if (!traceOn) return;
  fprintf(stderr, "Trace:FileStat: %*s> ", traceDepth, "");
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fprintf(stderr, "\n");
  traceDepth++;
}

// Prints the exit line of a traced call and returns its result.
int traceExit(int result) {
  // The result passes through unchanged whether or not tracing is on, so callers can wrap their
  // return value in this call.
  if (traceOn) {
    traceDepth--;
    fprintf(stderr, "Trace:FileStat: %*s< %d\n", traceDepth, "", result);
  }
  return result;
}

}  // namespace

// Reports a failed internal condition of this module and ends the process.
[[noreturn]] static void utilFatal(int line, const char *condition) {
  DISPLAY_NOTE(1, "Error : %s, %i : %s", "programs/util", line, condition);
  fflush(stderr);
  exit(1);
}

void UTIL_setNoticeLevel(int level) { DISPLAY_setLevel(level); }
int UTIL_noticeLevel() { return DISPLAY_level(); }

// A descriptor of 0 or more decides which file is examined, and the path then serves the trace
// line alone. Callers without an open file pass -1 to query by path.
bool UTIL_stat(int fd, const char *path, stat_t *statbuf) {
  traceEnter("UTIL_stat(%d, %s)", fd, path);
  int r = fd >= 0 ? plat::statFd(fd, statbuf) : plat::statPath(path, statbuf);
  return traceExit(r == 0);
}

// Reuses a reading the caller already took instead of asking the system again. With tracing on it
// makes the real query, so that the trace shows it. A saved reading of kind none counts as a
// failed query.
bool UTIL_statAgain(int fd, const char *path, stat_t *statbuf, const stat_t *taken) {
  if (traceOn) return UTIL_stat(fd, path, statbuf);
  *statbuf = *taken;
  return statbuf->kind != plat::FileKind::none;
}

bool UTIL_statIsRegular(const stat_t *statbuf) { return statbuf->kind == plat::FileKind::regular; }

// Only a regular file has a size here; a pipe, device or directory gives SIZE_UNKNOWN, whatever
// its size field holds.
uint64_t UTIL_statSize(const stat_t *statbuf) {
  return UTIL_statIsRegular(statbuf) ? statbuf->size : SIZE_UNKNOWN;
}

bool UTIL_isFIFOStat(const stat_t *statbuf) { return statbuf->kind == plat::FileKind::fifo; }

bool UTIL_isBlockDevStat(const stat_t *statbuf) { return statbuf->kind == plat::FileKind::block; }

bool UTIL_isRegularFile(const char *path) {
  traceEnter("UTIL_isRegularFile(%s)", path);
  stat_t st;
  bool yes = UTIL_stat(-1, path, &st) && UTIL_statIsRegular(&st);
  return traceExit(yes);
}

bool UTIL_isFdRegularFile(int fd) {
  traceEnter("UTIL_isFdRegularFile(%d)", fd);
  stat_t st;
  // The test for a negative descriptor must come first: UTIL_stat would otherwise fall back to the
  // path, which is empty here.
  bool yes = fd >= 0 && UTIL_stat(fd, "", &st) && UTIL_statIsRegular(&st);
  return traceExit(yes);
}

bool UTIL_isDirectoryStat(const stat_t *statbuf) {
  traceEnter("UTIL_isDirectoryStat()");
  return traceExit(statbuf->kind == plat::FileKind::directory);
}

bool UTIL_isDirectory(const char *path) {
  traceEnter("UTIL_isDirectory(%s)", path);
  stat_t st;
  bool yes = UTIL_stat(-1, path, &st) && UTIL_isDirectoryStat(&st);
  return traceExit(yes);
}

// A failed query and a file that is not regular both give SIZE_UNKNOWN, so callers cannot tell the
// two apart. An empty regular file gives 0.
uint64_t UTIL_getFileSize(const char *path) {
  traceEnter("UTIL_getFileSize(%s)", path);
  stat_t st;
  uint64_t size = SIZE_UNKNOWN;
  if (UTIL_stat(-1, path, &st)) size = UTIL_statSize(&st);
  traceExit(static_cast<int>(size));
  return size;
}

uint64_t UTIL_getTotalFileSize(const char *const *fileNames, unsigned nbFiles) {
  traceEnter("UTIL_getTotalFileSize(%u)", nbFiles);
  uint64_t total = 0;
  for (unsigned n = 0; n < nbFiles; n++) {
    uint64_t size = UTIL_getFileSize(fileNames[n]);
    // One unknown size makes the whole total unknown, and the remaining files are not queried.
    // Adding the marker value to the sum would give a meaningless number. An empty list totals 0.
    if (size == SIZE_UNKNOWN) {
      traceExit(-1);
      return SIZE_UNKNOWN;
    }
    total += size;
  }
  traceExit(static_cast<int>(total));
  return total;
}

bool UTIL_isSameFile(const char *a, const char *b) {
  traceEnter("UTIL_isSameFile(%s, %s)", a, b);
  // Identical strings count as the same file without any query, even when nothing exists under
  // that name. Different strings need two successful queries, so a missing file never matches
  // another name.
  if (strcmp(a, b) == 0) return traceExit(1);
  stat_t sa, sb;
  bool yes = UTIL_stat(-1, a, &sa) && UTIL_stat(-1, b, &sb) && plat::sameFile(sa, sb);
  return traceExit(yes);
}

// Gives the answer of UTIL_isSameFile from readings already taken; both must be filled in, since
// they are compared whenever the names differ. With tracing on, the querying version runs instead
// and its calls appear in the trace.
bool UTIL_isSameFileTaken(const char *a, const char *b, const stat_t *sa, const stat_t *sb) {
  if (traceOn) return UTIL_isSameFile(a, b);
  return strcmp(a, b) == 0 || plat::sameFile(*sa, *sb);
}

// The two names are used for the trace line only; unlike in the functions above, equal names do
// not settle the answer.
bool UTIL_isSameFileStat(const char *a, const char *b, const stat_t *sa, const stat_t *sb) {
  traceEnter("UTIL_isSameFileStat(%s, %s)", a, b);
  return traceExit(plat::sameFile(*sa, *sb));
}

bool UTIL_isFIFO(const char *path) {
  traceEnter("UTIL_isFIFO(%s)", path);
  stat_t st;
  // Queries the platform directly rather than through UTIL_stat, so the trace shows one entry for
  // this call and no nested one.
  bool yes = plat::statPath(path, &st) == 0 && UTIL_isFIFOStat(&st);
  return traceExit(yes);
}

bool UTIL_isFileDescriptorPipe(const char *path) {
  traceEnter("UTIL_isFileDescriptorPipe(%s)", path);
  // Judged by the spelling of the path alone, with no query: "/dev/fd/63" qualifies whatever
  // descriptor 63 is. The counts 8 and 14 are the lengths of the two prefixes.
  bool yes = strncmp(path, "/dev/fd/", 8) == 0 || strncmp(path, "/proc/self/fd/", 14) == 0;
  return traceExit(yes);
}

bool UTIL_isLink(const char *path) {
  traceEnter("UTIL_isLink(%s)", path);
  stat_t st;
  // Needs statLink, which describes the link itself; statPath would report the link's target and
  // the kind would not be link.
  bool yes = plat::statLink(path, &st) == 0 && st.kind == plat::FileKind::link;
  return traceExit(yes);
}

bool UTIL_isConsole(FILE *stream) {
  traceEnter("UTIL_isConsole(%d)", fileno(stream));
  bool yes;
  if (stream == stdin && pretendStdin) yes = true;
  else if (stream == stdout && pretendStdout) yes = true;
  else if (stream == stderr && pretendStderr) yes = true;
  else yes = plat::isConsole(stream);
  return traceExit(yes);
}

// A null statbuf makes the function take its own reading. A file that cannot be examined or is not
// regular is left alone and reported as 0, so the caller sees a failure only when changing the
// mode itself failed.
int UTIL_chmod(int fd, const char *path, const stat_t *statbuf, uint32_t permissions) {
  traceEnter("UTIL_chmod(%s, %#4o)", path, permissions);
  stat_t local;
  if (!statbuf) {
    if (!UTIL_stat(fd, path, &local)) return traceExit(0);
    statbuf = &local;
  }
  if (!UTIL_statIsRegular(statbuf)) return traceExit(0);
  // The system call gets its own nested trace pair. The mode is changed while the argument of
  // traceExit is evaluated, hence before the exit line is printed.
  traceEnter("chmod");
  int r = traceExit(fd >= 0 ? plat::setModeOpen(fd, path, permissions) : plat::setMode(path, permissions));
  return traceExit(r);
}

// Returns -1 when the destination cannot be examined or is not regular, otherwise the number of
// steps that failed. dstTaken may be null; a fresh reading is then taken.
int UTIL_setFileStat(int fd, const char *path, const stat_t *srcStat, const stat_t *dstTaken) {
  traceEnter("UTIL_setFileStat(%d, %s)", fd, path);
  stat_t dst;
  bool got = dstTaken ? UTIL_statAgain(fd, path, &dst, dstTaken) : UTIL_stat(fd, path, &dst);
  if (!got || !UTIL_statIsRegular(&dst)) return traceExit(-1);
  int failures = 0;
  // The mask keeps the read, write and execute bits and drops set-user-ID, set-group-ID and
  // sticky: a source mode of 04755 becomes 0755. Passing dst along spares UTIL_chmod a second
  // query.
  if (UTIL_chmod(fd, path, &dst, srcStat->mode & 0777) != 0) failures++;
  errno = 0;
  return traceExit(failures);
}

int UTIL_utime(int fd, const char *path, const stat_t *dstStat, const stat_t *srcStat) {
  traceEnter("UTIL_utime(%s)", path);
  // Only a regular destination takes the source's times: a device or a
  // pipe named as output must not be touched.
  stat_t local;
  if (!dstStat) {
    int got = fd >= 0 ? plat::statFd(fd, &local) : plat::statPath(path, &local);
    if (got != 0) return traceExit(-1);
    dstStat = &local;
  }
  if (!UTIL_statIsRegular(dstStat)) return traceExit(-1);
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  // The access time becomes the present moment, while the modification time comes from the source.
  // The count is split into whole seconds and the rest: 1500000000 ns gives 1 s and 500000000 ns.
  plat::FileTime atime{ns / 1000000000, ns % 1000000000};
  int r = fd >= 0 ? plat::setTimesOpen(fd, path, atime, srcStat->mtime) : plat::setTimes(path, atime, srcStat->mtime);
  errno = 0;
  return traceExit(r);
}

// Returns 0 to go ahead and 1 to stop. Only the first character of the answer counts, so "yes" is
// accepted where "y" is; end of input is a refusal.
int UTIL_askConfirmation(const char *prompt, const char *abortMsg, const char *acceptableLetters,
                         int hasStdinInput) {
  // When stdin carries data to process, reading an answer would consume its first bytes, so the
  // question is not asked and the result is a refusal.
  if (hasStdinInput) {
    fprintf(stderr, "stdin is an input - not proceeding.\n");
    return 1;
  }
  fprintf(stderr, "%s", prompt);
  fflush(stderr);
  int ch = getchar();
  // NUL would match the terminator of the accepted letters.
  bool accepted = ch != EOF && ch != 0 && strchr(acceptableLetters, ch) != nullptr;
  // Drop the rest of this answer's line only.
  int c = ch;
  while (c != EOF && c != '\n') c = getchar();
  if (!accepted) {
    fprintf(stderr, "%s \n", abortMsg);
    return 1;
  }
  return 0;
}

bool UTIL_hasSuffixIn(const char *name, const char *const *extensions) {
  // The extension belongs to the file-name part: "dir.d/file" has none.
  const char *base = name;
  for (const char *p = name; *p; p++)
    if (plat::isPathSeparator(*p)) base = p + 1;
  // The last dot counts, so "a.tar.gz" has the extension ".gz". A dot that opens the name, as in
  // ".profile", marks a hidden file and not an extension.
  const char *dot = strrchr(base, '.');
  const char *ext = (dot == nullptr || dot == base) ? "" : dot;
  for (; *extensions; extensions++)
    if (strcmp(ext, *extensions) == 0) return true;
  return false;
}

// Has the signature qsort expects: the arguments point to table slots, not to the strings, hence
// the extra dereference. The order is by byte value and ignores the locale.
int UTIL_compareNames(const void *a, const void *b) {
  return strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

// One cache for both kinds: a run only ever asks for one of them.
static int coreCount(bool logical) {
  if (cachedCores == 0) cachedCores = logical ? plat::logicalCores() : plat::physicalCores();
  // A platform answer below 1 is raised to 1, so callers can use the count as a number of threads
  // or divide by it.
  if (cachedCores < 1) cachedCores = 1;
  return cachedCores;
}

int UTIL_logicalCoreCount() { return coreCount(true); }
int UTIL_physicalCoreCount() { return coreCount(false); }

HumanSize UTIL_humanSize(uint64_t size) {
  HumanSize hs;
  if (DISPLAY_level() >= 4) {
    // At this level sizes are shown as exact bytes. A double holds every whole number up to 2^53,
    // so from there on the figure switches to MiB.
    if (size < (1ull << 53)) {
      hs.amount = static_cast<double>(size);
      hs.unitText = " B";
      hs.decimals = 0;
    } else {
      hs.amount = static_cast<double>(size) / (1ull << 20);
      hs.unitText = " MiB";
      hs.decimals = 2;
    }
    return hs;
  }
  static constexpr struct {
    int shift;
    const char *text;
  } units[] = {{60, " EiB"}, {50, " PiB"}, {40, " TiB"}, {30, " GiB"}, {20, " MiB"}, {10, " KiB"}, {0, " B"}};
  // Units run from largest to smallest and the first one that fits wins: 1536 is below 2^20 but
  // not below 2^10, giving 1.5 " KiB". Zero fits none of them, not even bytes, and is handled
  // after the loop.
  for (const auto &u : units) {
    if (size >= (1ull << u.shift)) {
      hs.amount = static_cast<double>(size) / static_cast<double>(1ull << u.shift);
      hs.unitText = u.text;
      break;
    }
  }
  if (size == 0) {
    hs.amount = 0;
    hs.unitText = " B";
  }
  // Fewer decimals as the figure grows: 150 KiB gets none, 15 KiB one, 1.5 KiB two and exactly 1
  // KiB three. An amount equal to the size is a plain byte count and needs no fraction.
  if (hs.amount >= 100 || hs.amount == static_cast<double>(size)) hs.decimals = 0;
  else if (hs.amount >= 10) hs.decimals = 1;
  else if (hs.amount > 1) hs.decimals = 2;
  else hs.decimals = 3;
  return hs;
}

// Must be switched on outside any traced call: an exit without its entry would take the depth
// below zero.
void UTIL_enableFileStatTrace() { traceOn = true; }

void UTIL_pretendConsole(FILE *stream) {
  if (stream == stdin) pretendStdin = true;
  else if (stream == stdout) pretendStdout = true;
  else if (stream == stderr) pretendStderr = true;
}

// ---- file-name tables ----

FileNameTable *UTIL_wrapFileNameTable(const char **names, size_t count, size_t capacity,
                                      char *nameBuffer) {
  // The table takes over both blocks, which must come from malloc or its relatives because
  // UTIL_dropFileNameTable releases them with free. A null nameBuffer means the strings belong to
  // someone else and must outlive the table.
  FileNameTable *table = static_cast<FileNameTable *>(malloc(sizeof(FileNameTable)));
  if (!table) utilFatal(1044, "table != NULL");
  table->fileNames = names;
  table->nameBuffer = nameBuffer;
  table->count = count;
  table->capacity = capacity;
  return table;
}

FileNameTable *UTIL_newFileNameTable(size_t slots) {
  // At least one slot is requested, because calloc may return null for a zero size and that would
  // look like a failure. The recorded capacity stays at slots.
  const char **names = static_cast<const char **>(calloc(slots ? slots : 1, sizeof(const char *)));
  if (!names) return nullptr;
  return UTIL_wrapFileNameTable(names, 0, slots, nullptr);
}

void UTIL_dropFileNameTable(FileNameTable *table) {
  if (!table) return;
  free(table->fileNames);
  free(table->nameBuffer);
  free(table);
}

void UTIL_addFileName(FileNameTable *table, const char *name) {
  // Stores the pointer without copying the text and without checking for room: the caller keeps
  // count below capacity and the string alive as long as the table uses it.
  table->fileNames[table->count++] = name;
}

// Returns the index of the first match, so a duplicate further on is not reported, or -1 when the
// name is absent.
int UTIL_findFileName(const FileNameTable *table, const char *name) {
  for (size_t i = 0; i < table->count; i++)
    if (strcmp(table->fileNames[i], name) == 0) return static_cast<int>(i);
  return -1;
}

namespace {

constexpr size_t listStartSize = 64 * 1024;
constexpr size_t listMaxSize = 50 * 1024 * 1024;

// Reads a whole stream into a terminated malloc block.  Returns nullptr when
// it cannot be read or would exceed the list-size limit.
char *readWholeList(FILE *f, size_t *length) {
  size_t capacity = listStartSize, used = 0;
  char *buf = static_cast<char *>(malloc(capacity));
  if (!buf) return nullptr;
  for (;;) {
    // One byte is held back for the terminator. The growth step below leaves at least 1024 bytes
    // free, so the request is never zero and n == 0 can only mean the end of the stream or an
    // error.
    size_t n = fread(buf + used, 1, capacity - used - 1, f);
    used += n;
    if (capacity - used < 1024) {
      if (capacity >= listMaxSize) {
        free(buf);
        return nullptr;
      }
      // Doubles from 64 KiB up to 32 MiB, then the cap turns the next step into 50 MiB. Once that
      // block has less than 1024 bytes left, the list is rejected.
      size_t bigger = capacity * 2 > listMaxSize ? listMaxSize : capacity * 2;
      char *grown = static_cast<char *>(realloc(buf, bigger));
      if (!grown) {
        free(buf);
        return nullptr;
      }
      buf = grown;
      capacity = bigger;
    }
    if (n == 0) break;
  }
  if (ferror(f)) {
    free(buf);
    return nullptr;
  }
  buf[used] = '\0';
  *length = used;
  return buf;
}

}  // namespace

FileNameTable *UTIL_readFileList(const char *listPath) {
  stat_t st;
  if (!UTIL_stat(-1, listPath, &st)) return nullptr;
  // A descriptor path is let through although it is no regular file, so a list can come from a
  // pipe set up by the shell. Other special files are refused before being opened.
  if (!UTIL_statIsRegular(&st) && !UTIL_isFileDescriptorPipe(listPath)) return nullptr;
  FILE *f = fopen(listPath, "rb");
  if (!f) return nullptr;
  size_t length = 0;
  char *buf = readWholeList(f, &length);
  fclose(f);
  if (!buf) return nullptr;

  size_t lines = 0;
  for (size_t i = 0; i < length; i++) lines += buf[i] == '\n';
  // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2. An empty file
  // gives 0 and is refused.
  if (length > 0 && buf[length - 1] != '\n') lines++;
  if (lines == 0) {
    free(buf);
    return nullptr;
  }
  const char **names = static_cast<const char **>(malloc(lines * sizeof(const char *)));
  if (!names) {
    free(buf);
    return nullptr;
  }
  // Lines are cut at their newlines; a NUL byte inside a line only shortens
  // its name.
  size_t pos = 0;
  for (size_t i = 0; i < lines; i++) {
    char *line = buf + pos;
    char *end = static_cast<char *>(memchr(line, '\n', length - pos));
    size_t len = end ? static_cast<size_t>(end - line) : length - pos;
    // For a last line without a newline this writes at buf[length], the byte readWholeList
    // reserved for the terminator. An empty line stays in the table as an empty name.
    line[len] = '\0';
    if (len > 0 && line[len - 1] == '\r') line[len - 1] = '\0';
    names[i] = line;
    pos += len + 1;
  }
  // The names point into buf, so the table must own it and both are freed together.
  return UTIL_wrapFileNameTable(names, lines, lines, buf);
}

// Consumes both inputs: their names are copied into one new buffer and the old tables are freed,
// so no pointer to them or to their buffers may be used afterwards. Each table is read up to its
// count or its first null slot, whichever comes first.
FileNameTable *UTIL_joinFileNameTables(FileNameTable *first, FileNameTable *second) {
  FileNameTable *table = UTIL_wrapFileNameTable(nullptr, 0, 0, nullptr);
  size_t total = 0;
  for (const FileNameTable *t : {first, second})
    for (size_t i = 0; i < t->count && t->fileNames[i]; i++) total += strlen(t->fileNames[i]) + 1;
  char *buf = static_cast<char *>(calloc(total + 1, 1));
  if (!buf) utilFatal(1116, "buf != NULL");
  size_t slots = first->count + second->count;
  const char **names = static_cast<const char **>(calloc(slots ? slots : 1, sizeof(const char *)));
  if (!names) utilFatal(1121, "newTable->fileNames != NULL");
  size_t pos = 0, n = 0;
  for (const FileNameTable *t : {first, second}) {
    for (size_t i = 0; i < t->count && t->fileNames[i]; i++) {
      size_t len = strlen(t->fileNames[i]);
      memcpy(buf + pos, t->fileNames[i], len + 1);
      names[n++] = buf + pos;
      pos += len + 1;
    }
  }
  table->fileNames = names;
  table->nameBuffer = buf;
  table->count = n;
  table->capacity = n;
  UTIL_dropFileNameTable(first);
  UTIL_dropFileNameTable(second);
  return table;
}

namespace {

constexpr size_t expandStep = 8 * 1024;

// Names found by the expansion, back to back with terminators.
struct NameBlock {
  // May move whenever the block grows, so no pointer into it may be kept until the expansion is
  // finished.
  char *data = nullptr;
  size_t used = 0;
  size_t capacity = 0;
  size_t count = 0;
  bool failed = false;
};

bool appendName(NameBlock *block, const char *name) {
  size_t len = strlen(name) + 1;
  // Several steps may be needed for one long name. With 8190 bytes used, "abc" needs 4 more,
  // exceeds 8192 and grows the block to 16384. If growing fails, the earlier names stay intact and
  // the failed flag tells the callers to stop.
  while (block->used + len > block->capacity) {
    char *grown = static_cast<char *>(realloc(block->data, block->capacity + expandStep));
    if (!grown) {
      block->failed = true;
      return false;
    }
    block->data = grown;
    block->capacity += expandStep;
  }
  memcpy(block->data + block->used, name, len);
  block->used += len;
  block->count++;
  return true;
}

// Both numbers are needed, since an inode number is unique only within its device.
struct DirId {
  uint64_t dev, ino;
};

// Paths below this length can always be examined in a directory that can
// be searched (the narrowest limit, Windows' own, is 260).
constexpr size_t shortPath = 256;

// Walks one directory depth-first, in listing order.  `walkPath` holds the
// identities of the directories being walked, so a link leading back into
// one of them ends instead of looping.  Returns the number of directories
// that could not be listed and entries that could not be examined.
int walkDirectory(NameBlock *block, const std::string &dir, bool keepLinks, std::vector<DirId> *walkPath) {
  std::vector<std::string> entries;
  std::vector<plat::FileKind> kinds;
  if (plat::listDirectory(dir.c_str(), &entries, &kinds) != 0) {
    DISPLAY_NOTE(1, "Cannot open directory '%s'\n", dir.c_str());
    return 1;
  }
  int unreadable = 0;
  bool endsWithSeparator = !dir.empty() && plat::isPathSeparator(dir.back());
  // Once one entry's status could be read, the directory can be searched:
  // a regular file the listing names, under a path that short, then needs
  // no status of its own.
  bool searchable = false;
  for (size_t i = 0; i < entries.size(); i++) {
    const std::string &entry = entries[i];
    if (entry == "." || entry == "..") continue;
    std::string full = dir;
    if (!endsWithSeparator) full += plat::pathSeparator;
    full += entry;
    if (searchable && kinds[i] == plat::FileKind::regular && full.size() < shortPath) {
      if (!appendName(block, full.c_str())) return unreadable;
      continue;
    }
    stat_t st;
    if (plat::statLink(full.c_str(), &st) != 0) {
      // An entry gone since the listing is no loss; one that exists but
      // cannot be examined (a path too long, no search right) is a file
      // left out, so the run must not end as a success.
      if (errno == ENOENT) continue;
      DISPLAY_NOTE(1, "zstd: can't stat %s : %s -- ignored \n", full.c_str(), strerror(errno));
      unreadable++;
      continue;
    }
    searchable = true;
    if (st.kind == plat::FileKind::link) {
      if (!keepLinks) {
        DISPLAY_NOTE(2, "Warning : %s is a symbolic link, ignoring\n", full.c_str());
        continue;
      }
      // Replaces the link's own reading with that of its target, so the tests below treat it as
      // the directory or file it leads to. A link whose target cannot be read is skipped without
      // being counted.
      if (plat::statPath(full.c_str(), &st) != 0) continue;
    }
    if (st.kind == plat::FileKind::directory) {
      bool onPath = false;
      // Compares with the directories from the root of the walk down to here, not with every one
      // seen so far. A directory reached by two separate links is therefore listed twice, but
      // cannot recurse into itself.
      for (const DirId &id : *walkPath) onPath = onPath || (id.dev == st.dev && id.ino == st.ino);
      if (onPath) {
        DISPLAY_NOTE(2, "Warning : %s leads back into a directory being walked, ignoring\n", full.c_str());
        continue;
      }
      walkPath->push_back(DirId{st.dev, st.ino});
      unreadable += walkDirectory(block, full, keepLinks, walkPath);
      walkPath->pop_back();
      // A full block ends the walk at every level; the caller checks the failed flag, as the
      // returned count does not show it.
      if (block->failed) return unreadable;
    } else if (st.kind == plat::FileKind::regular) {
      if (!appendName(block, full.c_str())) return unreadable;
    }
  }
  return unreadable;
}

}  // namespace

// Replaces the caller's table with one where each directory has given way to the regular files
// below it, in the same order. Other names are copied as they stand, existing or not. The old
// table is freed, and the result counts what could not be read.
int UTIL_expandDirectories(FileNameTable **tablePtr, bool keepLinks) {
  FileNameTable *table = *tablePtr;
  NameBlock block;
  block.data = static_cast<char *>(malloc(expandStep));
  if (!block.data) utilFatal(1676, "newFNT != NULL");
  block.capacity = expandStep;
  int unreadable = 0;
  for (size_t i = 0; i < table->count; i++) {
    const char *name = table->fileNames[i];
    if (UTIL_isDirectory(name)) {
      std::vector<DirId> walkPath;
      stat_t st;
      // The starting directory goes onto the path first, so that a link below it leading back to
      // it is recognised too.
      if (plat::statPath(name, &st) == 0) walkPath.push_back(DirId{st.dev, st.ino});
      unreadable += walkDirectory(&block, name, keepLinks, &walkPath);
    } else {
      appendName(&block, name);
    }
    if (block.failed) utilFatal(1676, "newFNT != NULL");
  }
  // The name pointers are built only now, when the block can no longer move. The extra slot keeps
  // the size above zero for an empty result and leaves a null after the last name.
  const char **names = static_cast<const char **>(calloc(block.count + 1, sizeof(const char *)));
  if (!names) utilFatal(1676, "newFNT != NULL");
  size_t pos = 0;
  for (size_t n = 0; n < block.count; n++) {
    names[n] = block.data + pos;
    pos += strlen(block.data + pos) + 1;
  }
  FileNameTable *expanded = UTIL_wrapFileNameTable(names, block.count, block.count + 1, block.data);
  UTIL_dropFileNameTable(table);
  *tablePtr = expanded;
  return unreadable;
}
