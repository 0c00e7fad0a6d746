// Preferences, run context, display gates, the fatal report, and the
// operations that open, finish and remove files.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "fileio_common.h"
#include "fs.h"
#include "signals.h"
#include "timefn.h"
#include "values.h"

// Shared by the gates and the fatal report below. At verbosity 2 with progressAuto, warnings,
// summaries and progress all show until a setter changes this.
FIO_DisplaySettings fioDisplay = {2, progressAuto};

// 32u << 20 is 33554432 bytes. In patch mode FIO_loadDictionary compares against memLimit instead,
// which FIO_fitMemLimitToPatch keeps at or below kPatchSizeMax.
static constexpr uint32_t kDictSizeMax = 32u << 20;  // outside patch mode
static constexpr uint64_t kPatchSizeMax = 1ull << 31;

// ---- records ----

FIO_Preferences *FIO_newPreferences() {
  // calloc zeroes the record first, so a field that gets no assignment below still starts at 0.
  auto *p = static_cast<FIO_Preferences *>(calloc(1, sizeof(FIO_Preferences)));
  if (!p) FIO_raiseFatal(21, "Allocation error : not enough memory");
  p->format = formatZstd;
  p->sparseMode = 1;
  p->dictIDFlag = 1;
  p->checksumFlag = 1;
  p->jobSize = 0;
  p->overlapLog = FIO_paramUnset;
  p->adaptEnabled = 0;
  p->useRowMatchFinder = switchAuto;
  p->rsyncable = 0;
  p->adaptMinLevel = -50;
  p->adaptMaxLevel = 22;
  p->ldmFlag = 0;
  p->ldmHashLog = 0;
  p->ldmMinMatch = 0;
  p->ldmBucketSizeLog = FIO_paramUnset;
  p->ldmHashRateLog = FIO_paramUnset;
  p->streamSrcSize = 0;
  p->targetCBlockSize = 0;
  p->srcSizeHint = 0;
  p->testOnly = 0;
  p->literalCompressionMode = switchAuto;
  p->removeSources = 0;
  p->overwriteExisting = 0;
  p->asyncEnabled = 1;
  p->memLimit = 0;
  // A nonzero default keeps the single-thread checks in the setters quiet. They react only when
  // nbWorkers has been set to exactly 0 beforehand.
  p->nbWorkers = 1;
  p->skipCompressedInputs = 0;
  p->patchMode = 0;
  p->contentSize = 1;
  p->acceptBlockDevices = 0;
  // -1 means that nobody has chosen. FIO_set_passThroughMode stores only 0 or 1, so -1 survives
  // only while that setter has not been called.
  p->passThroughMode = -1;
  p->dictMapping = switchAuto;
  return p;
}

FIO_RunContext *FIO_newRunContext() {
  auto *c = static_cast<FIO_RunContext *>(calloc(1, sizeof(FIO_RunContext)));
  if (!c) FIO_raiseFatal(21, "Allocation error : not enough memory");
  // With one file FIO_perFileSummary answers true at any verbosity, so a caller handling several
  // inputs has to set the real count first.
  c->filesTotal = 1;
  return c;
}

void FIO_freePreferences(FIO_Preferences *prefs) { free(prefs); }
void FIO_freeRunContext(FIO_RunContext *runCtx) { free(runCtx); }

// ---- setters ----

void FIO_set_format(FIO_Preferences *prefs, FIO_Format format) { prefs->format = format; }
void FIO_set_sparseMode(FIO_Preferences *prefs, unsigned sparse) { prefs->sparseMode = sparse; }
void FIO_set_dictIDFlag(FIO_Preferences *prefs, int dictIDFlag) { prefs->dictIDFlag = dictIDFlag; }
void FIO_set_checksumFlag(FIO_Preferences *prefs, int checksumFlag) { prefs->checksumFlag = checksumFlag; }

// Only warns: the value is stored even when nbWorkers is 0. The overlapLog setter behaves the same
// way, while adaptEnabled and rsyncable end the process in that case.
void FIO_set_jobSize(FIO_Preferences *prefs, int jobSize) {
  if (jobSize && prefs->nbWorkers == 0) DISPLAYLEVEL(2, "Setting block size is useless in single-thread mode \n");
  prefs->jobSize = jobSize;
}

void FIO_set_overlapLog(FIO_Preferences *prefs, int overlapLog) {
  if (overlapLog && prefs->nbWorkers == 0) DISPLAYLEVEL(2, "Setting overlapLog is useless in single-thread mode \n");
  prefs->overlapLog = overlapLog;
}

void FIO_set_adaptEnabled(FIO_Preferences *prefs, int adapt) {
  if (adapt > 0 && prefs->nbWorkers == 0)
    FIO_raiseFatal(1, "Adaptive mode is not compatible with single thread mode \n");
  prefs->adaptEnabled = adapt;
}

// The cast does no range check, so callers must pass a value of the enumeration. The literal
// compression and dictionary mapping setters rely on the same.
void FIO_set_useRowMatchFinder(FIO_Preferences *prefs, int v) {
  prefs->useRowMatchFinder = static_cast<FIO_ParamSwitch>(v);
}

void FIO_set_rsyncable(FIO_Preferences *prefs, int rsyncable) {
  if (rsyncable > 0 && prefs->nbWorkers == 0)
    FIO_raiseFatal(1, "Rsyncable mode is not compatible with single thread mode \n");
  prefs->rsyncable = rsyncable;
}

void FIO_set_adaptMinLevel(FIO_Preferences *prefs, int minCLevel) { prefs->adaptMinLevel = minCLevel; }
void FIO_set_adaptMaxLevel(FIO_Preferences *prefs, int maxCLevel) { prefs->adaptMaxLevel = maxCLevel; }
void FIO_set_ldmFlag(FIO_Preferences *prefs, unsigned ldmFlag) { prefs->ldmFlag = ldmFlag != 0; }
void FIO_set_ldmHashLog(FIO_Preferences *prefs, int v) { prefs->ldmHashLog = v; }
void FIO_set_ldmMinMatch(FIO_Preferences *prefs, int v) { prefs->ldmMinMatch = v; }
void FIO_set_ldmBucketSizeLog(FIO_Preferences *prefs, int v) { prefs->ldmBucketSizeLog = v; }
void FIO_set_ldmHashRateLog(FIO_Preferences *prefs, int v) { prefs->ldmHashRateLog = v; }
void FIO_set_streamSrcSize(FIO_Preferences *prefs, size_t v) { prefs->streamSrcSize = v; }
void FIO_set_targetCBlockSize(FIO_Preferences *prefs, size_t v) { prefs->targetCBlockSize = v; }

void FIO_set_srcSizeHint(FIO_Preferences *prefs, size_t v) {
  // The field is a signed 32-bit number, so larger hints are clamped rather than wrapped: a hint
  // of 3221225472 (3 GiB) is stored as 2147483647.
  prefs->srcSizeHint = static_cast<int32_t>(v < 2147483647u ? v : 2147483647u);
}

void FIO_set_testOnly(FIO_Preferences *prefs, int v) { prefs->testOnly = v != 0; }

void FIO_set_literalCompressionMode(FIO_Preferences *prefs, int mode) {
  prefs->literalCompressionMode = static_cast<FIO_ParamSwitch>(mode);
}

void FIO_set_removeSources(FIO_Preferences *prefs, int flag) { prefs->removeSources = flag != 0; }
void FIO_setOverwrite(FIO_Preferences *prefs) { prefs->overwriteExisting = 1; }
void FIO_set_asyncEnabled(FIO_Preferences *prefs, int v) { prefs->asyncEnabled = v; }
void FIO_set_memLimit(FIO_Preferences *prefs, unsigned memLimit) { prefs->memLimit = memLimit; }
void FIO_set_nbWorkers(FIO_Preferences *prefs, int nbWorkers) { prefs->nbWorkers = nbWorkers; }
void FIO_set_skipCompressedInputs(FIO_Preferences *prefs, int v) { prefs->skipCompressedInputs = v; }
void FIO_set_patchMode(FIO_Preferences *prefs, int v) { prefs->patchMode = v != 0; }
void FIO_set_contentSize(FIO_Preferences *prefs, int v) { prefs->contentSize = v != 0; }
void FIO_set_acceptBlockDevices(FIO_Preferences *prefs, int v) { prefs->acceptBlockDevices = v; }
void FIO_set_passThroughMode(FIO_Preferences *prefs, int v) { prefs->passThroughMode = v != 0; }
void FIO_set_dictMapping(FIO_Preferences *prefs, int v) { prefs->dictMapping = static_cast<FIO_ParamSwitch>(v); }

void FIO_set_filesTotal(FIO_RunContext *runCtx, int v) { runCtx->filesTotal = v; }
void FIO_set_stdoutIsOutput(FIO_RunContext *runCtx, int v) { runCtx->stdoutIsOutput = v; }

// The flag later reaches UTIL_askConfirmation through FIO_openDestination, so it must be set
// before a destination is opened for the overwrite question to take it into account.
void FIO_noteStdinInput(FIO_RunContext *runCtx, const FileNameTable *names) {
  for (size_t i = 0; i < names->count; i++)
    if (FIO_isStdin(names->fileNames[i])) runCtx->stdinIsInput = 1;
}

void FIO_set_verbosity(int level) { fioDisplay.verbosity = level; }
void FIO_set_progressMode(FIO_ProgressMode mode) { fioDisplay.progressMode = mode; }

void FIO_showPreferences(const FIO_Preferences *prefs) {
  static constexpr const char *formatExt[] = {".zst", ".gz", ".xz", ".lzma", ".lz4"};
  static constexpr const char *sparseText[] = {" --no-sparse", "", " --sparse"};
  static constexpr const char *checkText[] = {" --no-check", "", " --check"};
  static constexpr const char *rowText[] = {"", " --row-match-finder", " --no-row-match-finder"};
  static constexpr const char *litText[] = {"", " --compress-literals", " --no-compress-literals"};
  // Maps a three-state setting to its option text; a value outside 0 to 2 prints nothing. For
  // sparseMode, 0 gives --no-sparse, 1 (automatic) gives nothing and 2 gives --sparse.
  auto pick = [](const char *const *texts, int v) { return (v >= 0 && v <= 2) ? texts[v] : ""; };
  int f = prefs->format;
  DISPLAY("--format=%s", (f >= 0 && f <= 4) ? formatExt[f] : "");
  DISPLAY("%s", pick(sparseText, static_cast<int>(prefs->sparseMode)));
  if (prefs->dictIDFlag == 0) DISPLAY(" --no-dictID");
  DISPLAY("%s", pick(checkText, prefs->checksumFlag));
  DISPLAY(" --jobsize=%d", prefs->jobSize);
  if (prefs->adaptEnabled) DISPLAY(" --adapt=min=%d,max=%d", prefs->adaptMinLevel, prefs->adaptMaxLevel);
  DISPLAY("%s", pick(rowText, prefs->useRowMatchFinder));
  if (prefs->rsyncable) DISPLAY(" --rsyncable");
  if (prefs->streamSrcSize) DISPLAY(" --stream-size=%u", static_cast<unsigned>(prefs->streamSrcSize));
  if (prefs->srcSizeHint) DISPLAY(" --size-hint=%d", prefs->srcSizeHint);
  if (prefs->targetCBlockSize)
    DISPLAY(" --target-compressed-block-size=%u", static_cast<unsigned>(prefs->targetCBlockSize));
  DISPLAY("%s", pick(litText, prefs->literalCompressionMode));
  // A memLimit of 0 stands for no explicit limit, and the line then shows 134217728, which is 128
  // MiB.
  DISPLAY(" --memory=%u", prefs->memLimit ? prefs->memLimit : 134217728u);
  DISPLAY(" --threads=%d", prefs->nbWorkers);
  if (prefs->skipCompressedInputs) DISPLAY(" --exclude-compressed");
  DISPLAY(" --%scontent-size", prefs->contentSize ? "" : "no-");
  DISPLAY("\n");
}

// ---- display gates ----

static TIME_t g_lastProgressTime = 0;
// In microseconds, so roughly six refreshes a second.
static constexpr uint64_t kRefreshMicro = 166666;

// Automatic progress needs verbosity 2, while progressAlways lowers that to 1. At verbosity 0
// nothing shows in either mode, and progressNever wins over any verbosity.
bool FIO_progressGate() {
  return fioDisplay.progressMode != progressNever &&
         (fioDisplay.verbosity >= 2 || fioDisplay.progressMode == progressAlways) && fioDisplay.verbosity >= 1;
}

// Differs from FIO_progressGate only in ignoring progressNever: at verbosity 2 with progressNever
// the summary still shows although the progress line does not.
bool FIO_summaryGate() {
  return (fioDisplay.verbosity >= 2 || fioDisplay.progressMode == progressAlways) && fioDisplay.verbosity >= 1;
}

bool FIO_perFileSummary(const FIO_RunContext *runCtx) {
  return runCtx->filesTotal <= 1 || fioDisplay.verbosity >= 3;
}

// Only answers the question and does not restart the interval. Whoever prints progress must call
// FIO_noteProgressTime, otherwise the answer stays true once the interval has passed. From
// verbosity 4 on there is no throttling.
bool FIO_progressRefreshDue() {
  if (!FIO_progressGate()) return false;
  return fioDisplay.verbosity >= 4 || TIME_spanMicro(g_lastProgressTime) > kRefreshMicro;
}

void FIO_noteProgressTime() { g_lastProgressTime = TIME_now(); }

void FIO_clearProgressLine() {
  // Returns to the line start, overwrites 79 columns with blanks and returns again, so the next
  // message starts on a blank line. Skipped when the gate is closed, since then no progress line
  // was drawn.
  if (FIO_progressGate()) DISPLAY("\r%79s\r", "");
}

// ---- interrupt clean-up ----

// Read by the signal handler and the fatal report, which may run on an
// I/O thread; set and cleared by the main thread only.
static std::atomic<const char *> g_interruptPath{nullptr};

static void FIO_onInterrupt(int sig) {
  // Only async-signal-safe work here: unlink, write, _Exit.
  const char *path = g_interruptPath.load();
  // The path is set only while a regular destination is being written, so an interrupt at any
  // other time deletes nothing.
  if (path) plat::removeFile(path);
  plat::writeErrorUnbuffered("\n", 1);
  // the user's interrupt has its own status; a service stop ends as stopped
  if (sig == SIGINT) std::_Exit(2);
  plat::endByTermination(sig);
}

// The path is stored before the handler is installed, so the handler cannot run without knowing
// what to remove. Only the pointer is kept: the string must stay valid until
// FIO_disarmInterruptCleanup.
void FIO_armInterruptCleanup(const char *dstFileName) {
  g_interruptPath.store(dstFileName);
  plat::catchTermination(FIO_onInterrupt);
}

// Releases the handler before clearing the path, the reverse of arming. Calling it with nothing
// armed is harmless, because the stored path tells whether there is a handler to release.
void FIO_disarmInterruptCleanup() {
  if (g_interruptPath.load()) plat::releaseTermination();
  g_interruptPath.store(nullptr);
}

// ---- fatal report ----

void FIO_fatalAt(const char *file, int line, int code, const char *format, ...) {
  // Verbosity decides only what is printed. At 0 the process ends silently, but with the same
  // status and the same removal of the armed file.
  if (fioDisplay.verbosity >= 1) fprintf(stderr, "zstd: ");
  if (fioDisplay.verbosity >= 5) fprintf(stderr, "Error defined at %s, line %i : \n", file, line);
  if (fioDisplay.verbosity >= 1) {
    fprintf(stderr, "error %i : ", code);
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fprintf(stderr, " \n");
  }
  // The armed destination is incomplete: never leave it behind.  No other
  // clean-up runs, and no static destructor either, since this may run on an
  // I/O thread while the main thread still uses the records.
  const char *path = g_interruptPath.exchange(nullptr);
  if (path) plat::removeFile(path);
  // _Exit need not flush stdio streams, so the report is pushed out explicitly.
  fflush(stderr);
  std::_Exit(code);
}

// Passes a library result through when it is not an error; otherwise it ends the process with
// status 11 and the library's own error name. The text of the call appears only from level 5.
void FIO_checkLibAt(const char *file, int line, const char *callText, size_t result) {
  if (!ZSTD_isError(result)) return;
  DISPLAYLEVEL(5, "%s \n", callText);
  FIO_fatalAt(file, line, 11, "%s", ZSTD_getErrorName(result));
}

// ---- opening ----

FILE *FIO_openSource(const FIO_Preferences *prefs, const char *srcFileName, stat_t *statbuf) {
  // A null prefs is accepted and means that block devices are refused.
  bool allowBlockDevices = prefs && prefs->acceptBlockDevices;
  *statbuf = stat_t{};
  // For standard input the caller gets a zeroed statbuf, since no file is examined.
  if (FIO_isStdin(srcFileName)) {
    DISPLAYLEVEL(4, "Using stdin for input \n");
    plat::setBinaryMode(stdin);
    return stdin;
  }
  if (!UTIL_stat(-1, srcFileName, statbuf)) {
    DISPLAYLEVEL(1, "zstd: can't stat %s : %s -- ignored \n", srcFileName, strerror(errno));
    return nullptr;
  }
  // The type is checked before fopen, because merely opening some special files can block or have
  // side effects.
  if (!UTIL_statIsRegular(statbuf) && !UTIL_isFIFOStat(statbuf) && !UTIL_isFileDescriptorPipe(srcFileName) &&
      !(allowBlockDevices && UTIL_isBlockDevStat(statbuf))) {
    DISPLAYLEVEL(1, "zstd: %s is not a regular file -- ignored \n", srcFileName);
    return nullptr;
  }
  FILE *f = fopen(srcFileName, "rb");
  if (!f) {
    DISPLAYLEVEL(1, "zstd: %s: %s \n", srcFileName, strerror(errno));
    return nullptr;
  }
  // The name could come to mean another file between the first stat and fopen. The open descriptor
  // is therefore examined again and compared, and on success the caller receives the descriptor's
  // data, which describes what will really be read.
  stat_t fdStat;
  if (!UTIL_stat(fileno(f), srcFileName, &fdStat)) {
    DISPLAYLEVEL(1, "zstd: can't stat open file %s : %s -- ignored \n", srcFileName, strerror(errno));
    fclose(f);
    return nullptr;
  }
  if (!UTIL_isSameFileStat(srcFileName, srcFileName, statbuf, &fdStat)) {
    DISPLAYLEVEL(1, "zstd: %s changed while opening -- ignored\n", srcFileName);
    fclose(f);
    return nullptr;
  }
  *statbuf = fdStat;
  return f;
}

// Lowers forced sparse output for a stream whose writes always append: a
// skipped run of zeros would never reach the file.
static void FIO_noSparseOnAppend(FIO_Preferences *prefs, FILE *f) {
  // The change is made in prefs itself, so it also holds for destinations opened later with the
  // same record.
  if (prefs->sparseMode == 2 && plat::isAppendMode(fileno(f))) {
    prefs->sparseMode = 0;
    DISPLAYLEVEL(4, "Sparse File Support is disabled when output is opened for appending \n");
  }
}

// Forced sparse output needs a destination that can seek.  Whether a skip
// happens depends on the data, so a pipe is refused before anything is
// written rather than half-way through the stream.
static void FIO_checkSparseSeekable(const FIO_Preferences *prefs, FILE *f) {
  if (prefs->sparseMode == 2 && !plat::canSeek(fileno(f))) FIO_raiseFatal(92, "Sparse skip error ; try --no-sparse");
}

// The runtime ignores a requested size when it allocates the buffer itself
// (it takes the block size), so the 1 MiB buffer of a destination is ours.
// One destination is open at a time; should a second one be opened while
// the buffer is taken, it keeps the runtime's own.  Never freed: a stream
// still open at exit is flushed after static destructors have run.
static constexpr size_t kDstBufferSize = 1 << 20;
static char *g_dstBuffer = nullptr;
static FILE *g_dstBufferOwner = nullptr;

// Returns null while another stream owns the buffer or when malloc fails. setvbuf then gets a null
// pointer and leaves the allocation to the runtime, so neither case is an error.
static char *FIO_destinationBuffer() {
  if (g_dstBufferOwner) return nullptr;
  if (!g_dstBuffer) g_dstBuffer = static_cast<char *>(malloc(kDstBufferSize));
  return g_dstBuffer;
}

// Returns null in test mode, on refusal and when opening fails; FIO_destinationProcedure turns
// each into result 1. It may lower prefs->sparseMode to suit the destination, so the mode must be
// read after this call. A destination that needs forced sparse output but cannot seek ends the
// process.
FILE *FIO_openDestination(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *srcFileName,
                          const stat_t *srcStat, const char *dstFileName, int mode) {
  if (prefs->testOnly) return nullptr;
  if (FIO_isStdout(dstFileName)) {
    DISPLAYLEVEL(4, "Using stdout for output \n");
    plat::setBinaryMode(stdout);
    if (prefs->sparseMode == 1) {
      prefs->sparseMode = 0;
      DISPLAYLEVEL(4, "Sparse File Support is automatically disabled on stdout ; try --sparse \n");
    }
    FIO_noSparseOnAppend(prefs, stdout);
    FIO_checkSparseSeekable(prefs, stdout);
    return stdout;
  }
  stat_t dstStat;
  bool haveDstStat = UTIL_stat(-1, dstFileName, &dstStat);
  // Must come before the existing file is removed below: if both names meant the same file, that
  // removal would delete the input. A null srcStat, as passed for standard input, skips the
  // comparison.
  if (srcStat && UTIL_isSameFile(srcFileName, dstFileName)) {
    DISPLAYLEVEL(1, "zstd: Refusing to open an output file which will overwrite the input file \n");
    return nullptr;
  }
  // A name that cannot be examined but is a link, typically one whose target is missing, also
  // counts as existing. A device or pipe does not, so it is opened directly, with neither question
  // nor removal.
  bool exists = haveDstStat ? UTIL_statIsRegular(&dstStat) : UTIL_isLink(dstFileName);
  if (exists) {
    if (!prefs->overwriteExisting) {
      // At verbosity 1 or below no question is asked and the existing file is kept. Otherwise the
      // user decides, and a nonzero answer from UTIL_askConfirmation means no.
      if (fioDisplay.verbosity <= 1) {
        DISPLAYLEVEL(1, "zstd: %s already exists; not overwritten  \n", dstFileName);
        return nullptr;
      }
      DISPLAY("zstd: %s already exists; ", dstFileName);
      if (UTIL_askConfirmation("overwrite (y/n) ? ", "Not overwritten  \n", "yY", runCtx->stdinIsInput))
        return nullptr;
    }
    // The old file is removed rather than truncated in place, because the creation mode passed
    // below applies only to a newly created file. FIO_removeFileChecked begins with a stat, which
    // has already failed for a dangling link, so that one is removed directly.
    if (haveDstStat)
      FIO_removeFileChecked(dstFileName, nullptr);
    else
      plat::removeFile(dstFileName);
  }
  int fd = plat::openFile(dstFileName, plat::openWrite | plat::openCreate | plat::openTruncate,
                          static_cast<uint32_t>(mode));
  FILE *f = nullptr;
  if (fd >= 0) {
    f = plat::streamFromFd(fd, "wb");
    if (!f) {
      // Closing the descriptor may overwrite errno, which the message below still needs.
      int e = errno;
      plat::closeFd(fd);
      errno = e;
    }
  }
  // Automatic sparse mode is kept only for regular files; a forced mode of 2 is left for
  // FIO_checkSparseSeekable to judge.
  if (f && prefs->sparseMode == 1 && !UTIL_isFdRegularFile(fileno(f))) {
    prefs->sparseMode = 0;
    DISPLAYLEVEL(4, "Sparse File Support is disabled when output is not a file \n");
  }
  if (!f) {
    if (UTIL_isFileDescriptorPipe(dstFileName))
      DISPLAYLEVEL(1, "zstd: error: no output specified (use -o or -c). \n");
    else
      DISPLAYLEVEL(1, "zstd: %s: %s\n", dstFileName, strerror(errno));
    return nullptr;
  }
  FIO_noSparseOnAppend(prefs, f);
  FIO_checkSparseSeekable(prefs, f);
  // setvbuf has to be called before any other operation on the stream. Ownership is recorded only
  // when it succeeds with our buffer, and FIO_closeStream gives the buffer back.
  char *buffer = FIO_destinationBuffer();
  if (setvbuf(f, buffer, _IOFBF, kDstBufferSize) != 0)
    DISPLAYLEVEL(2, "Warning: setvbuf failed for %s\n", dstFileName);
  else if (buffer)
    g_dstBufferOwner = f;
  return f;
}

// Returns 0 when it refuses, otherwise the result of the removal. With a statbuf the file must
// still be the one described there, so a file that has since taken over the name survives; a null
// statbuf skips that comparison.
int FIO_removeFileChecked(const char *path, const stat_t *statbuf) {
  stat_t now;
  if (!UTIL_stat(-1, path, &now)) {
    DISPLAYLEVEL(2, "zstd: Failed to stat %s while trying to remove it\n", path);
    return 0;
  }
  if (!UTIL_statIsRegular(&now)) {
    DISPLAYLEVEL(2, "zstd: Refusing to remove non-regular file %s\n", path);
    return 0;
  }
  if (statbuf && !UTIL_isSameFileStat(path, path, statbuf, &now)) {
    DISPLAYLEVEL(1, "zstd: %s changed while processing -- ignored for removal\n", path);
    return 0;
  }
  // No chmod first: removal depends on the directory, and a chmod would
  // follow a link that replaced the file.
  return plat::removeFileEvenReadOnly(path);
}

int FIO_closeSource(FILE *src, const char *srcFileName) {
  // Standard input is left open and counts as closed without error.
  if (src == stdin) return 0;
  if (fclose(src) != 0) {
    DISPLAYLEVEL(1, "zstd: %s: %s \n", srcFileName, strerror(errno));
    return 1;
  }
  return 0;
}

// Returns 0 or an errno value that the caller can give to strerror. errno is cleared first so that
// a stale value is not reported, and EIO stands in when the runtime sets none. Standard output is
// flushed but stays open; ferror also catches a write that failed earlier.
int FIO_closeStream(FILE *f) {
  errno = 0;
  if (f == stdout) {
    if (fflush(f) != 0 || ferror(f)) return errno ? errno : EIO;
    return 0;
  }
  // Done before fclose, since the pointer may not be used afterwards, not even for a comparison.
  if (f == g_dstBufferOwner) g_dstBufferOwner = nullptr;
  if (fclose(f) != 0) return errno ? errno : EIO;
  return 0;
}

// Runs one destination from opening to clean-up: open, arm, attach, process, disarm, copy
// permissions, close, copy times. Returns 1 if opening or closing fails, otherwise what the
// process step returned. The steps own the stream after attach, so closing goes through them.
int FIO_destinationProcedure(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *srcFileName,
                             const stat_t *srcStat, const char *dstFileName, const FIO_DestinationSteps *steps) {
  bool srcIsStdin = FIO_isStdin(srcFileName);
  bool dstIsStdout = FIO_isStdout(dstFileName);
  bool transfer = !srcIsStdin && !dstIsStdout && srcStat && UTIL_statIsRegular(srcStat);
  // When the source's permissions will be copied, the file starts readable by its owner alone, so
  // the content is not exposed to others while it is being written. Otherwise the usual 0666,
  // reduced by the umask, applies.
  int mode = transfer ? 0600 : 0666;
  FILE *dst = FIO_openDestination(runCtx, prefs, srcFileName, srcIsStdin ? nullptr : srcStat, dstFileName, mode);
  if (!dst) return 1;
  stat_t dstStat;
  // Taken from the open descriptor and kept, so that a failed run removes only the file it created
  // itself.
  bool haveDstStat = !dstIsStdout && UTIL_stat(fileno(dst), dstFileName, &dstStat);
  bool regularDst = haveDstStat && UTIL_statIsRegular(&dstStat);
  // Only a regular file may be deleted on an interrupt; for a device, a pipe or standard output
  // any path still armed is cleared instead.
  if (regularDst)
    FIO_armInterruptCleanup(dstFileName);
  else
    FIO_disarmInterruptCleanup();
  // Permissions and times belong to regular files only: never chmod or
  // touch a device or pipe named as output.
  transfer = transfer && regularDst;
  steps->attach(steps->ctx, dst);
  int result = steps->process(steps->ctx);
  FIO_disarmInterruptCleanup();
  // Needs the descriptor, so it comes before the close. The times are set after it, because the
  // close writes out buffered data and would change the modification time again.
  if (transfer) UTIL_setFileStat(fileno(dst), dstFileName, srcStat);
  int err = steps->close(steps->ctx);
  if (err) {
    DISPLAYLEVEL(1, "zstd: %s: %s \n", dstFileName, strerror(err));
    result = 1;
  }
  if (transfer) UTIL_utime(dstFileName, srcStat);
  // A failed close has also set result to 1, so a file whose last bytes were not written is
  // removed as well.
  if (result != 0 && !dstIsStdout && haveDstStat) FIO_removeFileChecked(dstFileName, &dstStat);
  return result;
}

// ---- dictionaries ----

void FIO_statDictionary(stat_t *dictStat, const char *dictFileName) {
  *dictStat = stat_t{};
  if (!dictFileName) return;
  if (!UTIL_stat(-1, dictFileName, dictStat))
    FIO_raiseFatal(31, "Stat failed on dictionary file %s: %s", dictFileName, strerror(errno));
  if (!UTIL_statIsRegular(dictStat)) FIO_raiseFatal(32, "Dictionary %s must be a regular file.", dictFileName);
}

// Relies on dictStat filled by FIO_statDictionary for the size, so that call comes first. Returns
// the size, or 0 with an empty holder when there is no name or the file is empty. The holder must
// be released with FIO_freeDictionary.
size_t FIO_loadDictionary(DictHolder *dict, const char *dictFileName, const FIO_Preferences *prefs,
                          const stat_t *dictStat, bool map) {
  *dict = DictHolder{};
  if (!dictFileName) return 0;
  // In patch mode a memLimit of 0 would refuse every dictionary that is not empty, so
  // FIO_fitMemLimitToPatch has to raise it beforehand.
  uint64_t limit = prefs->patchMode ? prefs->memLimit : kDictSizeMax;
  DISPLAYLEVEL(4, "Loading %s as dictionary \n", dictFileName);
  FILE *f = fopen(dictFileName, "rb");
  if (!f) FIO_raiseFatal(33, "Couldn't open dictionary %s: %s", dictFileName, strerror(errno));
  uint64_t size = UTIL_statSize(dictStat);
  if (size > limit) FIO_raiseFatal(34, "Dictionary file %s is too large (> %u bytes)", dictFileName,
                                   static_cast<unsigned>(limit));
  // An empty file is no dictionary at all.
  if (size == 0) {
    fclose(f);
    return 0;
  }
  // The mapping opens the file by name itself; the stream served only to report a file that cannot
  // be opened.
  if (map) {
    fclose(f);
    auto *m = new plat::Mapping;
    if (m->map(dictFileName) != 0 || !m->data()) {
      int e = errno;
      delete m;
      FIO_raiseFatal(35, "Couldn't map dictionary %s: %s", dictFileName, strerror(e));
    }
    // holdKind tells FIO_freeDictionary how to release the memory: 1 deletes the mapping, which
    // owns the bytes, and 0 frees the malloc buffer. dictBuffer of a mapping must never be passed
    // to free.
    dict->holdKind = 1;
    dict->mappedFile = m;
    dict->dictBuffer = const_cast<void *>(m->data());
    dict->dictBufferSize = m->size();
    return dict->dictBufferSize;
  }
  void *buf = malloc(static_cast<size_t>(size));
  if (!buf) FIO_raiseFatal(34, "%s", strerror(errno));
  size_t got = fread(buf, 1, static_cast<size_t>(size), f);
  if (got != size) FIO_raiseFatal(35, "Error reading dictionary file %s : %s", dictFileName, strerror(errno));
  fclose(f);
  dict->holdKind = 0;
  dict->dictBuffer = buf;
  dict->dictBufferSize = static_cast<size_t>(size);
  return dict->dictBufferSize;
}

void FIO_freeDictionary(DictHolder *dict) {
  if (dict->holdKind == 1)
    delete dict->mappedFile;
  else
    free(dict->dictBuffer);
  *dict = DictHolder{};
}

// Raises memLimit to the largest of the dictionary size, the largest source size and the present
// limit, and never lowers it. With a 100 MiB dictionary, a 300 MiB source and a limit of 128 MiB
// it becomes 314572800.
void FIO_fitMemLimitToPatch(FIO_Preferences *prefs, uint64_t dictSize, uint64_t maxSrcFileSize) {
  uint64_t size = maxSrcFileSize;
  if (dictSize > size) size = dictSize;
  if (prefs->memLimit > size) size = prefs->memLimit;
  // Tested before the general limit so that an unknown size gets the message naming the option
  // that helps.
  if (size == SIZE_UNKNOWN) FIO_raiseFatal(42, "Using --patch-from with stdin requires --stream-size");
  // Exactly 2147483648 bytes still passes, and that fits in 32 unsigned bits, so the cast below
  // loses nothing.
  if (size > kPatchSizeMax) FIO_raiseFatal(42, "Can't handle files larger than %u GB\n", 2u);
  prefs->memLimit = static_cast<uint32_t>(size);
}
