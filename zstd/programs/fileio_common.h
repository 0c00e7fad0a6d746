// What the parts of the file layer share: display gates, the fatal report,
// the library-call check, opening and removing files, the destination
// procedure and the dictionary holder.
#pragma once
#include <cstdio>
#include <cstring>

#include "display.h"
#include "fileio.h"
#include "mmap.h"
#include "util.h"

// ---- display ----

// The file layer's own level (see display.h).
#define DISPLAYLEVEL(l, ...) DISPLAY_AT(fioDisplay.verbosity, l, __VA_ARGS__)

// Progress lines, summary lines and the per-file summary gate.
bool FIO_progressGate();
bool FIO_summaryGate();
bool FIO_perFileSummary(const FIO_RunContext *runCtx);
// True when a repeating progress update may be printed now; notes its time.
bool FIO_progressRefreshDue();
void FIO_noteProgressTime();
// Erases the progress line (under the progress gate).
void FIO_clearProgressLine();

// ---- fatal report ----

// Prints "zstd: ", the origin at verbosity 5, "error %i : " and the message,
// removes the armed destination and ends the process with `code`.
[[noreturn]] void FIO_fatalAt(const char *file, int line, int code, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
#define FIO_raiseFatal(code, ...) FIO_fatalAt(__FILE__, __LINE__, (code), __VA_ARGS__)

// Fatal (code 11) when a library call returned an error.
void FIO_checkLibAt(const char *file, int line, const char *callText, size_t result);
#define FIO_checkLib(callText, result) FIO_checkLibAt(__FILE__, __LINE__, (callText), (result))
#define CHECK(f) FIO_checkLib(#f, (f))

// ---- opening and removing ----

// An open source stream (standard input for the marker), or nullptr after
// printing why.  statbuf receives the descriptor's status.
FILE *FIO_openSource(const FIO_Preferences *prefs, const char *srcFileName, stat_t *statbuf);
// An open destination stream, or nullptr after printing why (always in
// test mode).  May lower prefs->sparseMode.
FILE *FIO_openDestination(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *srcFileName,
                          const stat_t *srcStat, const char *dstFileName, int mode);
// Removes a regular file that is still the one described by statbuf (when
// given).  Returns 0 when removed or refused with a message, else the
// platform's failure.
int FIO_removeFileChecked(const char *path, const stat_t *statbuf);

void FIO_armInterruptCleanup(const char *dstFileName);
void FIO_disarmInterruptCleanup();

// Closes a source stream (not standard input).  Returns 0, or 1 after
// printing the failure.
int FIO_closeSource(FILE *src, const char *srcFileName);
// Closes or, for standard output, flushes a destination.  Returns 0 or the
// errno of the failure.
int FIO_closeStream(FILE *f);

// One source into its own destination: opens it, arms the interrupt
// clean-up, runs `process`, copies permissions, closes with `close`, copies
// times and removes a failed partial output.
struct FIO_DestinationSteps {
  void *ctx;
  // attach the opened stream; then process; close returns 0 or an errno
  void (*attach)(void *ctx, FILE *dst);
  int (*process)(void *ctx);
  int (*close)(void *ctx);
};
int FIO_destinationProcedure(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *srcFileName,
                             const stat_t *srcStat, const char *dstFileName,
                             const FIO_DestinationSteps *steps);

// ---- dictionaries ----

struct DictHolder {
  void *dictBuffer = nullptr;
  size_t dictBufferSize = 0;
  int holdKind = 0;  // 0 heap copy, 1 file mapping
  plat::Mapping *mappedFile = nullptr;
};

// Fills dictStat for a named dictionary; fatal (31, 32) when it is missing
// or not a regular file.
void FIO_statDictionary(stat_t *dictStat, const char *dictFileName);
// Loads the dictionary (mapped or read) and returns its size; an empty
// file gives no dictionary.
size_t FIO_loadDictionary(DictHolder *dict, const char *dictFileName, const FIO_Preferences *prefs,
                          const stat_t *dictStat, bool map);
void FIO_freeDictionary(DictHolder *dict);
void FIO_fitMemLimitToPatch(FIO_Preferences *prefs, uint64_t dictSize, uint64_t maxSrcFileSize);

// One step of the adaptive level, slower or faster, kept inside the
// adaptive bounds and the library's maximum, never 0.  Returns the level
// (unchanged when the step would leave the bounds).
int FIO_adaptLevel(const FIO_Preferences *prefs, ZSTD_CCtx *cctx, int level, bool slower);

// ---- naming and lists ----

int FIO_confirmConcatenation(const FIO_RunContext *runCtx, FIO_Preferences *prefs,
                             const char *outFileName, int displayLevelCutoff);
// Refuses (1) a shared output that is one of the inputs.
int FIO_outputIsAnInput(const FIO_RunContext *runCtx, const char *const *inFileNames,
                        const char *outFileName);
const char *FIO_compressedName(const char *srcFileName, const char *outDirName, const char *suffix);
const char *FIO_decompressedName(const char *srcFileName, const char *outDirName);
char *FIO_createFilename_fromOutDir(const char *path, const char *outDirName, size_t suffixLen);
char **FIO_buildDecompressedNames(const char *const *srcNames, unsigned count, const char *outDirName);
void FIO_freeNameTable(char **names, unsigned count);
int FIO_findNameCollisions(const char *const *names, unsigned count);
// The file-name part of a path (after the last separator of either kind).
const char *FIO_baseName(const char *path);

inline bool FIO_isStdin(const char *name) { return name && strcmp(name, FIO_stdinMarker) == 0; }
inline bool FIO_isStdout(const char *name) { return name && strcmp(name, FIO_stdoutMarker) == 0; }
