// The file layer of the zstd tool: compressing, decompressing, testing and
// listing files, with the preferences and run context the command line
// fills first.
#pragma once
#include <cstddef>
#include <cstdint>

#ifndef ZSTD_STATIC_LINKING_ONLY
#define ZSTD_STATIC_LINKING_ONLY
#endif
#include <zstd.h>

#include "fileio_types.h"

struct FileNameTable;

// Marker names for standard input and output in every name list, and the
// output name of test mode (never opened).
inline constexpr const char *FIO_stdinMarker = "/*stdin*\\";
inline constexpr const char *FIO_stdoutMarker = "/*stdout*\\";
inline constexpr const char *FIO_nullDeviceName = "NUL";

// ---- records ----

// A record with the defaults; allocation failure is fatal (code 21).
// Release both with FIO_freePreferences / FIO_freeRunContext (plain free).
FIO_Preferences *FIO_newPreferences();
FIO_RunContext *FIO_newRunContext();
void FIO_freePreferences(FIO_Preferences *prefs);
void FIO_freeRunContext(FIO_RunContext *runCtx);

// ---- setters, named after their fields ----
// nbWorkers must be set before jobSize, overlapLog, adaptEnabled and
// rsyncable, whose checks read it.

void FIO_set_format(FIO_Preferences *prefs, FIO_Format format);
void FIO_set_sparseMode(FIO_Preferences *prefs, unsigned sparse);
void FIO_set_dictIDFlag(FIO_Preferences *prefs, int dictIDFlag);
void FIO_set_checksumFlag(FIO_Preferences *prefs, int checksumFlag);
void FIO_set_jobSize(FIO_Preferences *prefs, int jobSize);
void FIO_set_overlapLog(FIO_Preferences *prefs, int overlapLog);
void FIO_set_adaptEnabled(FIO_Preferences *prefs, int adapt);
void FIO_set_useRowMatchFinder(FIO_Preferences *prefs, int useRowMatchFinder);
void FIO_set_rsyncable(FIO_Preferences *prefs, int rsyncable);
void FIO_set_adaptMinLevel(FIO_Preferences *prefs, int minCLevel);
void FIO_set_adaptMaxLevel(FIO_Preferences *prefs, int maxCLevel);
void FIO_set_ldmFlag(FIO_Preferences *prefs, unsigned ldmFlag);
void FIO_set_ldmHashLog(FIO_Preferences *prefs, int ldmHashLog);
void FIO_set_ldmMinMatch(FIO_Preferences *prefs, int ldmMinMatch);
void FIO_set_ldmBucketSizeLog(FIO_Preferences *prefs, int ldmBucketSizeLog);
void FIO_set_ldmHashRateLog(FIO_Preferences *prefs, int ldmHashRateLog);
void FIO_set_streamSrcSize(FIO_Preferences *prefs, size_t streamSrcSize);
void FIO_set_targetCBlockSize(FIO_Preferences *prefs, size_t targetCBlockSize);
void FIO_set_srcSizeHint(FIO_Preferences *prefs, size_t srcSizeHint);
void FIO_set_testOnly(FIO_Preferences *prefs, int testOnly);
void FIO_set_literalCompressionMode(FIO_Preferences *prefs, int mode);
void FIO_set_removeSources(FIO_Preferences *prefs, int flag);
void FIO_setOverwrite(FIO_Preferences *prefs);
void FIO_set_asyncEnabled(FIO_Preferences *prefs, int value);
void FIO_set_memLimit(FIO_Preferences *prefs, unsigned memLimit);
void FIO_set_nbWorkers(FIO_Preferences *prefs, int nbWorkers);
void FIO_set_skipCompressedInputs(FIO_Preferences *prefs, int value);
void FIO_set_patchMode(FIO_Preferences *prefs, int value);
void FIO_set_contentSize(FIO_Preferences *prefs, int value);
void FIO_set_acceptBlockDevices(FIO_Preferences *prefs, int value);
void FIO_set_passThroughMode(FIO_Preferences *prefs, int value);
void FIO_set_dictMapping(FIO_Preferences *prefs, int value);

void FIO_set_filesTotal(FIO_RunContext *runCtx, int value);
void FIO_set_stdoutIsOutput(FIO_RunContext *runCtx, int value);
// Sets stdinIsInput when a name equals the standard-input marker; never
// clears it.
void FIO_noteStdinInput(FIO_RunContext *runCtx, const FileNameTable *names);

void FIO_set_verbosity(int level);
void FIO_set_progressMode(FIO_ProgressMode mode);

// Prints the compression settings as one line on standard error.
void FIO_showPreferences(const FIO_Preferences *prefs);

// ---- operations; each returns 0 on success, 1 when an input failed ----

// One input into one named output (or standard output).
int FIO_compressOne(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *dstFileName,
                    const char *srcFileName, const char *dictFileName, int compressionLevel,
                    ZSTD_compressionParameters comprParams);
int FIO_decompressOne(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *dstFileName,
                      const char *srcFileName, const char *dictFileName);

// A list of runCtx->filesTotal inputs, either all into outFileName or each
// into its own derived name (optionally inside the flat directory outDirName).
int FIO_compressMany(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *const *inFileNames,
                     const char *outDirName, const char *outFileName, const char *suffix,
                     const char *dictFileName, int compressionLevel,
                     ZSTD_compressionParameters comprParams);
int FIO_decompressMany(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *const *srcNamesTable,
                       const char *outDirName, const char *outFileName, const char *dictFileName);

// Frame listing on standard output; displayLevel chooses table or blocks.
int FIO_listFiles(unsigned numFiles, const char *const *filenameTable, int displayLevel);
