// The zstd command line: the parsed record, the option parser, the numeric
// readers, the parameter strings, and the help, usage and version texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#ifndef ZSTD_STATIC_LINKING_ONLY
#define ZSTD_STATIC_LINKING_ONLY
#endif
#include <zstd.h>

#include "benchzstd.h"
#include "dibio.h"
#include "display.h"
#include "fileio.h"
#include "util.h"

inline constexpr const char *STDIN_NAME = FIO_stdinMarker;
inline constexpr const char *STDOUT_NAME = FIO_stdoutMarker;
inline constexpr const char *NULL_DEVICE = FIO_nullDeviceName;

enum class OpMode { compress, decompress, test, bench, train, list };
enum class CoreKind { physical, logical };
enum class TrainAlgo { cover, fastcover, legacy };

// Settings of the file layer that parsing applies at once.  The parser keeps
// them here (so it needs no preferences record) and main hands them to the
// preferences right after parsing, before any other setter runs.
struct CliNowSettings {
  bool overwrite;
  int checksumFlag;      // -1: not given
  int sparseMode;        // -1: not given
  int passThroughMode;   // -1: not given
  int asyncEnabled;      // -1: not given
  int dictIDFlag;        // -1: not given
  int skipCompressed;    // -1: not given
};

struct CliState {
  OpMode opMode;
  int cLevel;
  int dictLevel;
  int lastLevel;
  int nbWorkers;
  bool threadsRequested;
  bool singleThreadMode;
  CoreKind coreKind;
  bool stdinConsoleOk;
  bool stdoutConsoleOk;
  bool keepLinks;
  bool blockDevicesOk;
  bool removeSource;
  const char *outputName;
  const char *dictName;
  const char *patchRefName;
  const char *flatOutputDir;
  const char *outputSuffix;
  int compressionFormat;
  bool ultraLevels;
  bool ldmFlag;
  ZSTD_compressionParameters comprParams;
  unsigned overlapLog;
  unsigned ldmHashLog;
  unsigned ldmMinMatch;
  unsigned ldmBucketSizeLog;
  unsigned ldmHashRateLog;
  bool adaptMode;
  int adaptLow;
  int adaptHigh;
  bool rsyncable;
  uint64_t jobSize;
  uint32_t memLimit;
  size_t streamSrcSize;
  size_t targetCBlockSize;
  size_t srcSizeHint;
  bool contentSize;
  bool showParams;
  int literalCompressionMode;
  int useRowMatchFinder;
  int mapDictionary;
  int progressChoice;
  TrainAlgo trainAlgo;
  ZDICT_cover_params_t coverSettings;
  ZDICT_fastCover_params_t fastCoverSettings;
  unsigned dictSelectivity;
  unsigned dictSizeLimit;
  unsigned dictID;
  bool recurse;
  bool filesOnly;
  bool perFileBench;
  unsigned benchSeconds;
  double syntheticRatio;
  BenchSettings benchSettings;
  bool realTimePriority;
  bool pauseAtEnd;
  const char *invokedName;
  // The front end's display level (see display.h): -v and -q and the
  // invocation names change it, and main hands it on.
  int displayLevel;

  CliNowSettings now;
  char badArgument[3];    // "-x" for a bad letter in a group of short options
  const char *badOption;  // the offending text of a bad-usage result
};

// The library must report the version of the headers the tool was built
// with.  Returns false after printing the two error lines.  `level` is the
// display level in force, here and below.
bool CLI_checkLibraryVersion(const char *reported, int level = DISPLAY_startLevel);

// Sets every field to its start value, reading ZSTD_CLEVEL and
// ZSTD_NBTHREADS (with their warnings) and the invocation name.
void CLI_initState(CliState *state, const char *argv0);

// Value of ZSTD_NBTHREADS, or `fallback` (with a warning) when it is unset
// or unusable.
int CLI_workersFromEnv(int fallback, int level = DISPLAY_startLevel);
// Default worker count: ZSTD_NBTHREADS, else max(1, min(4, logical / 4)).
int CLI_defaultWorkers(int level);
// True when the invoked name is `alias`, optionally followed by ".ext".
bool CLI_nameMatches(const char *invokedName, const char *alias);

enum class ParseResult { ok, shortHelp, longHelp, version, badUsage, failed };

// Parses argv[1..argc-1] into the state and the two name tables.  On
// badUsage the offending text is state->badOption; `failed` has printed its
// message already.  Numeric overflows end the process (status 1).
ParseResult CLI_parseArgs(CliState *state, int argc, const char *const *argv, FileNameTable *inputNames,
                          FileNameTable *listFileNames);

// Numeric readers: decimal digits with an optional K/KB/KiB, M/MB/MiB,
// G/GB/GiB multiplier; the cursor advances past what was read.
// Overflow ends the process with a message shown at `level`.
unsigned readU32Arg(const char **cursor, int level = DISPLAY_startLevel);
int readU32ArgChecked(const char **cursor, unsigned *out);  // 1 on overflow
size_t readSizeArg(const char **cursor, int level = DISPLAY_startLevel);
int readIntArg(const char **cursor, int level = DISPLAY_startLevel);

// Parameter strings; true when accepted.
bool readZstdParams(const char *text, CliState *state);
bool readAdaptBounds(const char *text, int *adaptLow, int *adaptHigh, int level = DISPLAY_startLevel);
bool readCoverSpec(const char *text, ZDICT_cover_params_t *params, int level = DISPLAY_startLevel);
bool readFastCoverSpec(const char *text, ZDICT_fastCover_params_t *params, int level = DISPLAY_startLevel);
bool readLegacySpec(const char *text, unsigned *selectivity, int level = DISPLAY_startLevel);

// The long option names in table order (for checking them against the help).
size_t CLI_longOptionCount();
const char *CLI_longOptionName(size_t index);

// Texts.  Each returns 0, or -1 when writing failed.
int CLI_printUsage(FILE *stream, const char *invokedName);
int CLI_printHelp(const char *invokedName, int level = DISPLAY_startLevel);
int CLI_printVersion(int level = DISPLAY_startLevel);
void CLI_printBanner(FILE *stream);
