// The zstd tool's main routine: start-up checks, parsing, the coherence and
// console checks, and the hand-over to exactly one operation.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "benchzstd.h"
#include "console.h"
#include "dibio.h"
#include "fileio.h"
#include "util.h"
#include "cmdline.h"


namespace {

// The records main creates, released on every return path.
struct RunRecords {
  FIO_Preferences *prefs = nullptr;
  FIO_RunContext *runCtx = nullptr;
  FileNameTable *inputNames = nullptr;
  FileNameTable *listFileNames = nullptr;
  // runMain copies this from the parsed state right after parsing, so the returns that follow it,
  // bad usage included, still reach the prompt in the destructor.
  bool pauseAtEnd = false;

  RunRecords() = default;
  // Copying is deleted because two copies would hold the same pointers and their destructors would
  // release them twice.
  RunRecords(const RunRecords &) = delete;
  RunRecords &operator=(const RunRecords &) = delete;
  // Runs at the end of the inner block in main, before finishStdout. The exit(1) calls in main do
  // not unwind the stack, so on those paths nothing here runs, the pause included.
  ~RunRecords() {
    FIO_freePreferences(prefs);
    FIO_freeRunContext(runCtx);
    if (pauseAtEnd) {
      // The prompt goes to standard error, so it cannot mix with data or text written to standard
      // output.
      fprintf(stderr, "Press enter to continue... \n");
      (void)getchar();
    }
    // This may not be the table main created: readListFiles and UTIL_expandDirectories replace the
    // pointer through its address, and whichever table is current at the end is released here.
    UTIL_dropFileNameTable(inputNames);
    UTIL_dropFileNameTable(listFileNames);
  }
};

// Hands the settings that parsing applies at once to the preferences.
void applyNowSettings(FIO_Preferences *prefs, const CliNowSettings &now) {
  // Overwriting can only be switched on here. The settings below use a negative value for "not
  // given", so 0 is handed over as an explicit choice and a negative one leaves the preference as
  // FIO_newPreferences made it.
  if (now.overwrite) FIO_setOverwrite(prefs);
  if (now.checksumFlag >= 0) FIO_set_checksumFlag(prefs, now.checksumFlag);
  if (now.sparseMode >= 0) FIO_set_sparseMode(prefs, static_cast<unsigned>(now.sparseMode));
  if (now.passThroughMode >= 0) FIO_set_passThroughMode(prefs, now.passThroughMode);
  if (now.asyncEnabled >= 0) FIO_set_asyncEnabled(prefs, now.asyncEnabled);
  if (now.dictIDFlag >= 0) FIO_set_dictIDFlag(prefs, now.dictIDFlag);
  if (now.skipCompressed >= 0) FIO_set_skipCompressedInputs(prefs, now.skipCompressed);
}

// Prints the result of a help, usage or version request.  Returns 0.
int printRequestedText(ParseResult r, const CliState &s) {
  switch (r) {
    case ParseResult::shortHelp: CLI_printUsage(stdout, s.invokedName); break;
    case ParseResult::longHelp: CLI_printHelp(s.invokedName, s.displayLevel); break;
    case ParseResult::version: CLI_printVersion(s.displayLevel); break;
    // runMain sends only the three text requests here; the remaining values are listed so that the
    // switch covers the whole enumeration without a default.
    case ParseResult::ok:
    case ParseResult::badUsage:
    case ParseResult::failed: break;
  }
  // A request for text counts as success, though finishStdout still turns it into a failure when
  // the text could not be written.
  return 0;
}

// Announces the banner, warns that decompression is single-threaded, and
// settles the worker count from the detected cores.
void announce(CliState *s) {
  if (s->displayLevel >= 3) CLI_printBanner(stderr);
  if (s->opMode == OpMode::decompress && s->threadsRequested)
    DISPLAY_AT(s->displayLevel, 2, "Warning : decompression does not support multi-threading\n");
  // A count of 0 asks for detection unless single-thread mode is on, where 0 stays. A count of -1
  // passes through untouched and is resolved later by each operation in its own way.
  if (s->nbWorkers == 0 && !s->singleThreadMode) {
    if (s->coreKind == CoreKind::physical) {
      s->nbWorkers = UTIL_physicalCoreCount();
      DISPLAY_AT(s->displayLevel, 3, "Note: %d physical core(s) detected \n", s->nbWorkers);
    } else {
      s->nbWorkers = UTIL_logicalCoreCount();
      DISPLAY_AT(s->displayLevel, 3, "Note: %d logical core(s) detected \n", s->nbWorkers);
    }
  }
  if (s->opMode == OpMode::compress && s->displayLevel >= 4) {
    // The value for -1 is worked out for display only. Storing it would change runBench, which
    // turns -1 into 1 instead of the default worker count.
    int workers = s->nbWorkers == -1 ? CLI_defaultWorkers(s->displayLevel) : s->nbWorkers;
    DISPLAY_AT(s->displayLevel, 4, "Compressing with %u worker threads \n", static_cast<unsigned>(workers));
  }
}

// Drops symbolic links from the inputs.  Returns false when names
// were given and none is left.
bool dropLinks(const CliState &s, FileNameTable *names) {
  if (s.keepLinks) return true;
  // The table is compacted in place. Since kept never runs ahead of i, no name is overwritten
  // before it is read: for a, link, b the slots end as a, b, b and the count becomes 2.
  size_t held = names->count, kept = 0;
  for (size_t i = 0; i < held; i++) {
    const char *name = names->fileNames[i];
    // A link for which UTIL_isFIFO also answers true is kept as an input.
    if (UTIL_isLink(name) && !UTIL_isFIFO(name)) {
      DISPLAY_AT(s.displayLevel, 2, "Warning : %s is a symbolic link, ignoring \n", name);
      continue;
    }
    names->fileNames[kept++] = name;
  }
  names->count = kept;
  // An empty table is a success, because names may still come from list files or default to
  // standard input. If links were given and all were dropped, runMain stops with status 1 before
  // any list file is read.
  return held == 0 || kept > 0;
}

// Appends the names of each list file.  Returns false on a list
// that cannot be read.
bool readListFiles(FileNameTable **inputNames, const FileNameTable *listFileNames, int level) {
  // Each join frees both tables it is given, so the caller's pointer is replaced on every round
  // and an older copy of it must not be used. When a later list fails, the names joined so far
  // stay in *inputNames and are released with the run's records.
  for (size_t i = 0; i < listFileNames->count; i++) {
    FileNameTable *list = UTIL_readFileList(listFileNames->fileNames[i]);
    if (!list) {
      DISPLAY_AT(level, 1, "zstd: error reading %s \n", listFileNames->fileNames[i]);
      return false;
    }
    *inputNames = UTIL_joinFileNameTables(*inputNames, list);
  }
  return true;
}

// Runs the in-memory benchmark over the inputs.
int runBench(CliState *s, const FileNameTable *names) {
  if (s->compressionFormat != formatZstd) {
    DISPLAY_AT(s->displayLevel, 1, "benchmark mode is only compatible with zstd format \n");
    return 1;
  }
  BenchSettings *b = &s->benchSettings;
  b->chunkSize = s->jobSize;
  b->targetCBlockSize = s->targetCBlockSize;
  // An unset count means one worker here, unlike training and compression, which ask
  // CLI_defaultWorkers.
  b->nbWorkers = s->nbWorkers == -1 ? 1 : s->nbWorkers;
  b->realTimePriority = s->realTimePriority;
  b->seconds = s->benchSeconds;
  b->ldmFlag = s->ldmFlag;
  b->ldmMinMatch = static_cast<int>(s->ldmMinMatch);
  b->ldmHashLog = static_cast<int>(s->ldmHashLog);
  // The unset marker is tested so that an option not given leaves the value already held in the
  // benchmark settings; the same holds for the hash rate below.
  if (s->ldmBucketSizeLog != FIO_paramUnset) b->ldmBucketSizeLog = static_cast<int>(s->ldmBucketSizeLog);
  if (s->ldmHashRateLog != FIO_paramUnset) b->ldmHashRateLog = static_cast<int>(s->ldmHashRateLog);
  b->useRowMatchFinder = s->useRowMatchFinder;
  b->literalCompressionMode = s->literalCompressionMode;

  // Decoding alone uses no compression level, so the range shrinks to 0 through 0 and the steps
  // below leave it there.
  if (b->benchMode == BenchMode::decodeOnly) s->cLevel = s->lastLevel = 0;
  // Both ends are capped before the range is put in order. With a maximum of 22, a start of 25 and
  // an end of 3 first become 22 and 3, then 22 and 22, so the range never runs backwards.
  if (s->cLevel > ZSTD_maxCLevel()) s->cLevel = ZSTD_maxCLevel();
  if (s->lastLevel > ZSTD_maxCLevel()) s->lastLevel = ZSTD_maxCLevel();
  if (s->lastLevel < s->cLevel) s->lastLevel = s->cLevel;

  // With two or more workers the opening and closing parts of this line are shown one level
  // earlier. At level 2 with 4 workers it reads "Benchmarking using 4 threads", while the file
  // count and compression level need level 3.
  int level = b->nbWorkers >= 2 ? 2 : 3;
  DISPLAY_AT(s->displayLevel, level, "Benchmarking ");
  if (names->count >= 2) DISPLAY_AT(s->displayLevel, 3, "%u files ", static_cast<unsigned>(names->count));
  if (s->lastLevel > s->cLevel) DISPLAY_AT(s->displayLevel, 3, "from level %d to %d ", s->cLevel, s->lastLevel);
  else DISPLAY_AT(s->displayLevel, 3, "at level %d ", s->cLevel);
  DISPLAY_AT(s->displayLevel, level, "using %i threads \n", b->nbWorkers);

  // No inputs means generated data, with syntheticRatio passed along to shape it.
  if (names->count == 0)
    return BENCH_runSynthetic(s->cLevel, s->lastLevel, s->syntheticRatio, &s->comprParams, s->displayLevel, b);
  // Without the per-file option the files go to one call together and give one result.
  if (!s->perFileBench)
    return BENCH_runFiles(names->fileNames, static_cast<unsigned>(names->count), s->dictName, s->cLevel, s->lastLevel,
                          &s->comprParams, s->displayLevel, b);
  // every file runs; the first failure decides the status
  int status = 0;
  for (size_t i = 0; i < names->count; i++) {
    // The address of one slot serves as an array of one name, so the same function handles a
    // single file.
    int r = BENCH_runFiles(&names->fileNames[i], 1, s->dictName, s->cLevel, s->lastLevel, &s->comprParams,
                           s->displayLevel, b);
    if (status == 0) status = r;
  }
  return status;
}

// Trains a dictionary from the inputs.
int runTraining(CliState *s, const FileNameTable *names) {
  if (s->nbWorkers == -1) s->nbWorkers = CLI_defaultWorkers(s->displayLevel);
  // The trainers start every thread asked for; they get no more than the
  // library would give compression workers.
  ZSTD_bounds workerBounds = ZSTD_cParam_getBounds(ZSTD_c_nbWorkers);
  // A failed query or an upper bound below 1 gives a limit of one thread. A worker count of 0,
  // left by single-thread mode, is below any limit and passes unchanged.
  int maxThreads = ZSTD_isError(workerBounds.error) || workerBounds.upperBound < 1 ? 1 : workerBounds.upperBound;
  if (s->nbWorkers > maxThreads) {
    s->nbWorkers = maxThreads;
    DISPLAY_AT(s->displayLevel, 2, "Warning : too many threads for training, reduced to %i \n", maxThreads);
  }
  ZDICT_params_t zParams;
  memset(&zParams, 0, sizeof zParams);
  zParams.compressionLevel = s->dictLevel;
  // -qqq must not turn into a huge unsigned notification level
  zParams.notificationLevel = static_cast<unsigned>(s->displayLevel < 0 ? 0 : s->displayLevel);
  zParams.dictID = s->dictID;
  const char **fileNames = names->fileNames;
  int nbFiles = static_cast<int>(names->count);
  size_t chunk = static_cast<size_t>(s->jobSize);
  // Each case passes exactly one non-null settings pointer to DiB_trainFiles and nullptr for the
  // other two, which is how the chosen algorithm is conveyed.
  switch (s->trainAlgo) {
    case TrainAlgo::cover: {
      s->coverSettings.nbThreads = static_cast<unsigned>(s->nbWorkers);
      s->coverSettings.zParams = zParams;
      // A zero k or d is a parameter not fixed by the user, so optimize becomes 1; with both given
      // it is 0. The fastcover case follows the same rule.
      int optimize = s->coverSettings.k == 0 || s->coverSettings.d == 0;
      return DiB_trainFiles(s->outputName, s->dictSizeLimit, fileNames, nbFiles, chunk, nullptr,
                            &s->coverSettings, nullptr, optimize, s->memLimit);
    }
    case TrainAlgo::fastcover: {
      s->fastCoverSettings.nbThreads = static_cast<unsigned>(s->nbWorkers);
      s->fastCoverSettings.zParams = zParams;
      int optimize = s->fastCoverSettings.k == 0 || s->fastCoverSettings.d == 0;
      return DiB_trainFiles(s->outputName, s->dictSizeLimit, fileNames, nbFiles, chunk, nullptr, nullptr,
                            &s->fastCoverSettings, optimize, s->memLimit);
    }
    // The legacy settings carry no thread count, so the worker limit above has no effect on this
    // case, and optimize is fixed at 0.
    case TrainAlgo::legacy: {
      ZDICT_legacy_params_t legacy;
      memset(&legacy, 0, sizeof legacy);
      legacy.selectivityLevel = s->dictSelectivity;
      legacy.zParams = zParams;
      return DiB_trainFiles(s->outputName, s->dictSizeLimit, fileNames, nbFiles, chunk, &legacy, nullptr,
                            nullptr, 0, s->memLimit);
    }
  }
  // Reached only if trainAlgo holds none of the listed values; it reports failure.
  return 1;
}

// Indexed by the numeric value of ZSTD_strategy, which starts at 1 for ZSTD_fast, so slot 0 is an
// empty filler. The ten entries match the strat <= 9 test in showParams; a new strategy needs both
// extended.
constexpr const char *strategyNames[] = {"",          "ZSTD_fast",    "ZSTD_dfast",  "ZSTD_greedy",
                                         "ZSTD_lazy", "ZSTD_lazy2",   "ZSTD_btlazy2", "ZSTD_btopt",
                                         "ZSTD_btultra", "ZSTD_btultra2"};

// The parameter display of compression (--show-default-cparams, -vv).
void showParams(const CliState &s, const FileNameTable *names, const char *dictFile, const FIO_Preferences *prefs) {
  if (!s.showParams && s.displayLevel < 4) return;
  for (size_t i = 0; i < names->count; i++) {
    const char *name = names->fileNames[i];
    // Standard input and other inputs that are not regular files give SIZE_UNKNOWN, which has the
    // same value as the library's own marker for an unknown content size.
    unsigned long long size = UTIL_getFileSize(name);
    size_t dictSize = dictFile ? static_cast<size_t>(UTIL_getFileSize(dictFile)) : 0;
    ZSTD_compressionParameters p = ZSTD_getCParams(s.cLevel, size, dictSize);
    // This block prints what the library picks for the level and sizes, without the user's
    // overrides; those appear only in the --zstd= line below.
    if (s.showParams) {
      if (size == SIZE_UNKNOWN) fprintf(stderr, "%s (src size unknown)\n", name);
      else fprintf(stderr, "%s (%llu bytes)\n", name, size);
      fprintf(stderr, " - windowLog     : %u\n", p.windowLog);
      fprintf(stderr, " - chainLog      : %u\n", p.chainLog);
      fprintf(stderr, " - hashLog       : %u\n", p.hashLog);
      fprintf(stderr, " - searchLog     : %u\n", p.searchLog);
      fprintf(stderr, " - minMatch      : %u\n", p.minMatch);
      fprintf(stderr, " - targetLength  : %u\n", p.targetLength);
      unsigned strat = static_cast<unsigned>(p.strategy);
      fprintf(stderr, " - strategy      : %s (%u)\n", strat <= 9 ? strategyNames[strat] : "", strat);
    }
    // A zero field means the user did not set it, so the library's choice fills in. With only
    // windowLog set to 24, the line shows wlog=24 and takes the other six values from p.
    const ZSTD_compressionParameters &c = s.comprParams;
    DISPLAY_AT(s.displayLevel, 4, "--zstd=wlog=%d,clog=%d,hlog=%d,slog=%d,mml=%d,tlen=%d,strat=%d\n",
               static_cast<int>(c.windowLog ? c.windowLog : p.windowLog),
               static_cast<int>(c.chainLog ? c.chainLog : p.chainLog),
               static_cast<int>(c.hashLog ? c.hashLog : p.hashLog),
               static_cast<int>(c.searchLog ? c.searchLog : p.searchLog),
               static_cast<int>(c.minMatch ? c.minMatch : p.minMatch),
               static_cast<int>(c.targetLength ? c.targetLength : p.targetLength),
               static_cast<int>(c.strategy ? c.strategy : p.strategy));
  }
  if (s.displayLevel >= 4) FIO_showPreferences(prefs);
}

// Hands the compression settings to the file layer, in the order their
// checks need.
void applyCompressionSettings(CliState *s, FIO_Preferences *prefs) {
  FIO_set_format(prefs, static_cast<FIO_Format>(s->compressionFormat));
  FIO_set_contentSize(prefs, s->contentSize);
  FIO_set_nbWorkers(prefs, s->nbWorkers == -1 ? CLI_defaultWorkers(s->displayLevel) : s->nbWorkers);
  // A job size beyond 32 bits stops there instead of wrapping; the setter
  // takes an int, and the library caps jobs far below either bound.
  uint64_t job = s->jobSize > 4294967295ull ? 4294967295ull : s->jobSize;
  // An 8 GiB job, 8589934592, is first cut to 4294967295 and then to INT_MAX, 2147483647. A plain
  // cast to int could have turned it into 0.
  FIO_set_jobSize(prefs, job > INT_MAX ? INT_MAX : static_cast<int>(job));
  // Like the two long-distance options below, this is skipped when unset, so the value already in
  // the preferences stays.
  if (s->overlapLog != FIO_paramUnset) FIO_set_overlapLog(prefs, static_cast<int>(s->overlapLog));
  FIO_set_ldmFlag(prefs, s->ldmFlag);
  FIO_set_ldmHashLog(prefs, static_cast<int>(s->ldmHashLog));
  FIO_set_ldmMinMatch(prefs, static_cast<int>(s->ldmMinMatch));
  if (s->ldmBucketSizeLog != FIO_paramUnset) FIO_set_ldmBucketSizeLog(prefs, static_cast<int>(s->ldmBucketSizeLog));
  if (s->ldmHashRateLog != FIO_paramUnset) FIO_set_ldmHashRateLog(prefs, static_cast<int>(s->ldmHashRateLog));
  FIO_set_adaptEnabled(prefs, s->adaptMode);
  FIO_set_useRowMatchFinder(prefs, s->useRowMatchFinder);
  FIO_set_adaptMinLevel(prefs, s->adaptLow);
  FIO_set_adaptMaxLevel(prefs, s->adaptHigh);
  FIO_set_rsyncable(prefs, s->rsyncable);
  FIO_set_streamSrcSize(prefs, s->streamSrcSize);
  FIO_set_targetCBlockSize(prefs, s->targetCBlockSize);
  FIO_set_srcSizeHint(prefs, s->srcSizeHint);
  FIO_set_literalCompressionMode(prefs, s->literalCompressionMode);
  // Overrides any sparse choice applyNowSettings made earlier, so that choice matters only when
  // decompressing or testing. Moving this call before applyNowSettings would reverse the result.
  FIO_set_sparseMode(prefs, 0);
  // Fits the level into the adaptive range, whether or not adaptive mode is on: with a lower limit
  // of 5, level 3 becomes 5. The change is made in the state because runFileOperation reads cLevel
  // from there afterwards.
  if (s->cLevel < s->adaptLow) s->cLevel = s->adaptLow;
  if (s->cLevel > s->adaptHigh) s->cLevel = s->adaptHigh;
}

// The decoder memory limit: -M, else the window of --long/--zstd=wlog,
// else 128 MiB.  Windows beyond 2^31 do not exist, so the derivation stops
// there instead of shifting past 32 bits.
unsigned memoryLimit(const CliState &s) {
  if (s.memLimit) return s.memLimit;
  unsigned wlog = s.comprParams.windowLog;
  if (wlog == 0) return 134217728u;
  // A windowLog of 27 gives 134217728, the same as the default above, and 31 or more gives
  // 2147483648. Shifting a 32-bit value by 32 or more would be undefined.
  return 1u << (wlog > 31 ? 31 : wlog);
}

// A target block size beyond the library's upper bound would wrap when
// narrowed to the library's int parameter; it stops at the bound instead.
size_t clampTargetBlockSize(size_t value) {
  ZSTD_bounds b = ZSTD_cParam_getBounds(ZSTD_c_targetCBlockSize);
  // If the library cannot report its bounds, the value is passed on unchanged.
  if (!ZSTD_isError(b.error) && value > static_cast<size_t>(b.upperBound)) return static_cast<size_t>(b.upperBound);
  return value;
}

// Compresses, decompresses or tests the inputs: settles the output name
// and the file layer's preferences, then runs the operation over every name.
int runFileOperation(CliState *s, RunRecords *rec, size_t namesBeforeExpansion) {
  FIO_Preferences *prefs = rec->prefs;
  FIO_RunContext *runCtx = rec->runCtx;
  FileNameTable *names = rec->inputNames;
  // Testing replaces any output name with the null device and clears source removal, so checking a
  // file can never delete it. The non-null name also keeps the standard output rules below from
  // applying.
  if (s->opMode == OpMode::test) {
    FIO_set_testOnly(prefs, 1);
    s->outputName = NULL_DEVICE;
    s->removeSource = false;
  }
  if (names->count == 0) {
    // The count taken before expansion tells "nothing was named" from "the named directories held
    // no files". The second case must not fall back to waiting on standard input. It returns 0,
    // which runMain raises to 1 if a directory could not be read.
    if (namesBeforeExpansion != 0) {
      DISPLAY_AT(s->displayLevel, 1, "please provide correct input file(s) or non-empty directories -- ignored \n");
      return 0;
    }
    UTIL_addFileName(names, STDIN_NAME);
  }
  const char *outName = s->outputName;
  // Only the local name changes. Standard input as sole input has no file name to derive an output
  // name from, so its result goes to standard output.
  if (names->count == 1 && strcmp(names->fileNames[0], STDIN_NAME) == 0 && !outName) outName = STDOUT_NAME;

  bool stdinAmongInputs = UTIL_findFileName(names, STDIN_NAME) >= 0;
  if (!s->stdinConsoleOk && stdinAmongInputs && UTIL_isConsole(stdin)) {
    DISPLAY_AT(s->displayLevel, 1, "stdin is a console, aborting\n");
    return 1;
  }
  // A missing output name counts as standard output here, since standard input may be one of
  // several inputs. Decompression is exempt because its result may be readable text.
  if ((!outName || strcmp(outName, STDOUT_NAME) == 0) && UTIL_isConsole(stdout) &&
      UTIL_findFileName(names, STDIN_NAME) >= 0 && !s->stdoutConsoleOk && s->opMode != OpMode::decompress) {
    DISPLAY_AT(s->displayLevel, 1, "stdout is a console, aborting\n");
    return 1;
  }

  // Without --ultra a request for level 22 runs at 19. Only the upper side is limited, so negative
  // levels pass.
  int maxLevel = s->ultraLevels ? ZSTD_maxCLevel() : 19;
  if (s->cLevel > maxLevel) {
    s->cLevel = maxLevel;
    DISPLAY_AT(s->displayLevel, 2, "Warning : compression level higher than max, reduced to %i. ", maxLevel);
    DISPLAY_AT(s->displayLevel, 2,
               "Specify --ultra to raise the limit to 22 and use --long=31 for maximum compression. Note that "
               "this requires high amounts of memory, and the resulting data might be rejected by "
               "third-party decoders and is therefore only recommended for archival purposes. \n");
  }
  if (s->showParams && s->opMode == OpMode::decompress) {
    DISPLAY_AT(s->displayLevel, 1, "error : can't use --show-default-cparams in decompression mode \n");
    return 1;
  }
  if (s->patchRefName && s->dictName) {
    DISPLAY_AT(s->displayLevel, 1, "error : can't use -D and --patch-from=# at the same time \n");
    return 1;
  }
  if (s->patchRefName && names->count > 1) {
    DISPLAY_AT(s->displayLevel, 1, "error : can't use --patch-from=# on multiple files \n");
    return 1;
  }

  bool toStdout = outName && strcmp(outName, STDOUT_NAME) == 0;
  // Only the exact level 2 is lowered; a higher one chosen by the user stays. This must precede
  // FIO_set_verbosity below, which passes the level on to the file layer.
  if (toStdout && s->displayLevel == 2) s->displayLevel = 1;
  // When standard error is not a console, progress is shown only for choice 2, and every other
  // choice becomes never.
  if (UTIL_isConsole(stderr)) FIO_set_progressMode(static_cast<FIO_ProgressMode>(s->progressChoice));
  else FIO_set_progressMode(s->progressChoice == 2 ? progressAlways : progressNever);

  if (toStdout && s->removeSource) {
    DISPLAY_AT(s->displayLevel, 3, "Note: src files are not removed when output is stdout \n");
    s->removeSource = false;
  }
  FIO_set_removeSources(prefs, s->removeSource);
  FIO_set_stdoutIsOutput(runCtx, toStdout);
  // FIO_compressMany and FIO_decompressMany receive the name array without a length, so the count
  // must be recorded in the run context before either is called.
  FIO_set_filesTotal(runCtx, static_cast<int>(names->count));
  FIO_noteStdinInput(runCtx, names);
  FIO_set_verbosity(s->displayLevel);
  FIO_set_acceptBlockDevices(prefs, s->blockDevicesOk);
  FIO_set_patchMode(prefs, s->patchRefName != nullptr);
  FIO_set_dictMapping(prefs, s->mapDictionary);
  FIO_set_memLimit(prefs, memoryLimit(*s));

  // At most one of the two is set by now, as the combination was refused above.
  const char *dictFile = s->patchRefName ? s->patchRefName : s->dictName;
  // One input without an output name still takes the many-file route, where no fixed output name
  // is passed. Testing one file counts as single, since its output is the null device.
  bool single = names->count == 1 && outName;
  if (s->opMode == OpMode::compress) {
    // Must come before showParams and the compression calls, because it may change cLevel and
    // fills in the preferences that are displayed.
    applyCompressionSettings(s, prefs);
    showParams(*s, names, dictFile, prefs);
    if (single)
      return FIO_compressOne(runCtx, prefs, outName, names->fileNames[0], dictFile, s->cLevel, s->comprParams);
    return FIO_compressMany(runCtx, prefs, names->fileNames, s->flatOutputDir, outName, s->outputSuffix, dictFile,
                            s->cLevel, s->comprParams);
  }
  if (single) return FIO_decompressOne(runCtx, prefs, outName, names->fileNames[0], dictFile);
  return FIO_decompressMany(runCtx, prefs, names->fileNames, s->flatOutputDir, outName, dictFile);
}

// Standard output must have taken everything: a failed last write or flush
// turns a success into a failure.
int finishStdout(int status, int level) {
  // The flush brings out errors for data still in the buffer, and ferror catches a write that
  // failed earlier even if this flush succeeds. When errno holds nothing, a general I/O error is
  // reported. A status that is already non-zero is kept.
  if (fflush(stdout) != 0 || ferror(stdout)) {
    DISPLAY_AT(level, 1, "zstd: error writing to standard output: %s \n", strerror(errno ? errno : EIO));
    return status == 0 ? 1 : status;
  }
  return status;
}

// Everything after the records exist; returns the exit status.
int runMain(int argc, const char **argv, CliState *s, RunRecords *rec) {
  ParseResult parsed = CLI_parseArgs(s, argc, argv, rec->inputNames, rec->listFileNames);
  rec->pauseAtEnd = s->pauseAtEnd;
  switch (parsed) {
    case ParseResult::ok: break;
    case ParseResult::shortHelp:
    case ParseResult::longHelp:
    case ParseResult::version: return printRequestedText(parsed, *s);
    case ParseResult::badUsage:
      DISPLAY_AT(s->displayLevel, 1, "Incorrect parameter: %s \n", s->badOption);
      if (s->displayLevel >= 2) CLI_printUsage(stderr, s->invokedName);
      return 1;
    case ParseResult::failed: return 1;
  }
  applyNowSettings(rec->prefs, s->now);
  announce(s);
  // The file utilities print nothing until they get this level, so it has to be set before the
  // link, list and directory steps below.
  UTIL_setNoticeLevel(s->displayLevel);

  // Order matters: links are dropped before list files are read, so names from a list are not
  // filtered here, while directories are expanded last, so those named in a list are expanded too.
  if (!dropLinks(*s, rec->inputNames)) return 1;
  if (!readListFiles(&rec->inputNames, rec->listFileNames, s->displayLevel)) return 1;
  size_t namesBeforeExpansion = rec->inputNames->count;
  int unreadableDirs = 0;
  if (s->recurse) unreadableDirs = UTIL_expandDirectories(&rec->inputNames, s->keepLinks);
  // Done before the switch because both the benchmark and compression read this value.
  s->targetCBlockSize = clampTargetBlockSize(s->targetCBlockSize);

  int status = 0;
  switch (s->opMode) {
    case OpMode::list:
      status =
          FIO_listFiles(static_cast<unsigned>(rec->inputNames->count), rec->inputNames->fileNames, s->displayLevel);
      break;
    case OpMode::bench: status = runBench(s, rec->inputNames); break;
    case OpMode::train: status = runTraining(s, rec->inputNames); break;
    case OpMode::compress:
    case OpMode::decompress:
    case OpMode::test: status = runFileOperation(s, rec, namesBeforeExpansion); break;
  }
  // a directory or entry that could not be read under -r is a failed input
  if (status == 0 && unreadableDirs > 0) status = 1;
  return status;
}

}  // namespace

int main(int argc, const char **argv) {
  plat::guardStandardStreams();
  // Declared outside the inner block because finishStdout still needs the display level after the
  // records are gone.
  CliState state;
  CLI_initState(&state, argc > 0 ? argv[0] : nullptr);
  int status;
  {
    RunRecords rec;
    rec.prefs = FIO_newPreferences();
    rec.runCtx = FIO_newRunContext();
    // argc also counts the program name, so there is one slot more than there are arguments: "zstd
    // a b" gets 3 slots for 2 arguments. An argc of 0 still gives one slot.
    size_t slots = argc > 0 ? static_cast<size_t>(argc) : 1;
    rec.inputNames = UTIL_newFileNameTable(slots);
    rec.listFileNames = UTIL_newFileNameTable(slots);
    if (!CLI_checkLibraryVersion(ZSTD_versionString(), state.displayLevel)) exit(1);
    // runMain and its helpers use both tables without testing them, so a failed allocation has to
    // end the run here.
    if (!rec.inputNames || !rec.listFileNames) {
      DISPLAY_AT(state.displayLevel, 1, "zstd: allocation error \n");
      exit(1);
    }
    status = runMain(argc, argv, &state, &rec);
  }
  return finishStdout(status, state.displayLevel);
}
