// Compressing files: the compression resources, patch sizing, the
// streaming loop with adaptive level and progress, and the file lists.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fileio_asyncio.h"
#include "fileio_common.h"
#include "timefn.h"

namespace {

// Synchronous I/O state of one compression.
struct SyncStream {
  FIO_Preferences *prefs;
  FILE *source;
  // Already set when several sources share one opened output; FIO_compressFilename_dstFile then
  // opens nothing itself.
  FILE *destination;
  // Zero bytes of output that are counted but not yet seeked over or written. FIO_finishSparse
  // must settle them before the stream is closed, or the end of the output would be missing.
  uint32_t pendingSkip;
  unsigned char *inBuffer;
  size_t inCapacity;
  // First byte not yet compressed. The inLoaded bytes from here on are valid and lie inside
  // inBuffer.
  unsigned char *inStart;
  size_t inLoaded;
  unsigned char *outBuffer;
  size_t outCapacity;
};

// Built once per run and reused for each source. The context refers to the dictionary bytes
// without owning them, so dict must stay loaded for as long as cctx compresses.
struct CompressionResources {
  DictHolder dict;
  const char *dictPath;
  // Kept to recognise a source that is the dictionary itself.
  stat_t dictStat;
  ZSTD_CCtx *cctx;
  SyncStream stream;
};

// Extensions of files that are compressed already.
constexpr const char *compressedExtensions[] = {
    ".zst", ".tzst", ".gz", ".tgz", ".lzma", ".xz", ".txz", ".lz4", ".tlz4", ".7z", ".aa3", ".aac", ".aar",
    ".ace", ".alac", ".ape", ".apk", ".apng", ".arc", ".archive", ".arj", ".ark", ".asf", ".avi", ".avif",
    ".ba", ".br", ".bz2", ".cab", ".cdx", ".chm", ".cr2", ".divx", ".dmg", ".dng", ".docm", ".docx", ".dotm",
    ".dotx", ".dsft", ".ear", ".eftx", ".emz", ".eot", ".epub", ".f4v", ".flac", ".flv", ".gho", ".gif",
    ".gifv", ".gnp", ".iso", ".jar", ".jpeg", ".jpg", ".jxl", ".lz", ".lzh", ".m4a", ".m4v", ".mkv", ".mov",
    ".mp2", ".mp3", ".mp4", ".mpa", ".mpc", ".mpe", ".mpeg", ".mpg", ".mpl", ".mpv", ".msi", ".odp", ".ods",
    ".odt", ".ogg", ".ogv", ".otp", ".ots", ".ott", ".pea", ".png", ".pptx", ".qt", ".rar", ".s7z", ".sfx",
    ".sit", ".sitx", ".sqx", ".svgz", ".swf", ".tbz2", ".tib", ".tlz", ".vob", ".war", ".webm", ".webp",
    ".wma", ".wmv", ".woff", ".woff2", ".wvl", ".xlsx", ".xpi", ".xps", ".zip", ".zipx", ".zoo", ".zpaq",
    nullptr};
// The count includes the closing nullptr, which marks the end of the list for a search that is
// given no length. Adding an extension means raising this number too.
static_assert(sizeof(compressedExtensions) / sizeof(compressedExtensions[0]) == 114);

// A window of 2^23 bytes, or 8 MiB.
constexpr unsigned kAdaptWindowLog = 23;
// The two bounds limit the window in patch mode to between 2^10 bytes (1 KiB) and 2^31 bytes (2
// GiB).
constexpr unsigned kWindowLogMin = 10;
constexpr unsigned kWindowLogMax = 31;
// In microseconds: about a sixth of a second between two looks at the compressor's progress.
constexpr uint64_t kAdaptPeriodMicro = 166666;

}  // namespace

// The position of the highest set bit plus one; 10 for an empty size.
static unsigned FIO_highbit64Plus1(uint64_t v) {
  if (v == 0) return 10;
  unsigned n = 0;
  // 2^n ends up above v, so a window of that log covers the whole file: 1000 gives 10 and 1024
  // gives 11.
  while (v) {
    n++;
    v >>= 1;
  }
  return n;
}

// Sizes the window to the largest source, so that matches can reach back across the old version
// given as dictionary. It changes both arguments: comprParams gets a new windowLog, replacing one
// that was already set, and prefs may get long distance matching turned on. FIO_createCResources
// must therefore call it before it reads either of them.
static void FIO_tunePatchParams(FIO_Preferences *prefs, ZSTD_compressionParameters *comprParams, uint64_t dictSize,
                                uint64_t maxSrcFileSize, int cLevel) {
  unsigned fileWindowLog = FIO_highbit64Plus1(maxSrcFileSize);
  // These are the library's parameters for the level. They serve the decisions below and are not
  // copied into comprParams.
  ZSTD_compressionParameters cParams =
      ZSTD_getCParams(cLevel, static_cast<unsigned long long>(maxSrcFileSize), static_cast<size_t>(dictSize));
  FIO_fitMemLimitToPatch(prefs, dictSize, maxSrcFileSize);
  if (fileWindowLog > kWindowLogMax) DISPLAYLEVEL(1, "Max window log exceeded by file (compression ratio will suffer)\n");
  comprParams->windowLog = std::clamp(fileWindowLog, kWindowLogMin, kWindowLogMax);
  // From btlazy2 upwards the chain table holds a binary tree with two entries per position, so it
  // reaches back half as far. A chainLog of 24 then counts as 23.
  unsigned cycleLog = cParams.chainLog - (cParams.strategy >= ZSTD_btlazy2 ? 1 : 0);
  // The file is larger than the ordinary match finder can look back over, so long distance
  // matching takes over the far matches. For example, 20000000 bytes give a fileWindowLog of 25,
  // which is above a cycleLog of 23.
  if (fileWindowLog > cycleLog) {
    if (prefs->ldmFlag == 0) DISPLAYLEVEL(2, "long mode automatically triggered\n");
    FIO_set_ldmFlag(prefs, 1);
  }
  if (cParams.strategy >= ZSTD_btopt) {
    DISPLAYLEVEL(4, "[Optimal parser notes] Consider the following to improve patch size at the cost of speed:\n");
    DISPLAYLEVEL(4, "- Set a larger targetLength (e.g. --zstd=targetLength=4096)\n");
    DISPLAYLEVEL(4, "- Set a larger chainLog (e.g. --zstd=chainLog=%u)\n", 30u);
    DISPLAYLEVEL(4, "- Set a larger LDM hashLog (e.g. --zstd=ldmHashLog=%u)\n", 30u);
    DISPLAYLEVEL(4, "- Set a smaller LDM rateLog (e.g. --zstd=ldmHashRateLog=%u)\n", 0u);
    DISPLAYLEVEL(4, "Also consider playing around with searchLog and hashLog\n");
  }
}

// callText is what a fatal report shows for the failing call, since the real call here is the same
// for every parameter.
static void FIO_setCParam(ZSTD_CCtx *cctx, ZSTD_cParameter param, int value, const char *callText) {
  FIO_checkLib(callText, ZSTD_CCtx_setParameter(cctx, param, value));
}

// Hands every compression parameter to the context, in the order the library
// needs (the worker count before the job size and overlap).  A row whose
// value is unset is skipped; a failure is fatal with the call's text.
static void FIO_setCParams(ZSTD_CCtx *c, const FIO_Preferences *prefs, int cLevel,
                           const ZSTD_compressionParameters &cp) {
  struct CParamRow {
    ZSTD_cParameter param;
    int value;
    // False leaves the library's own default in place. It is used where the preference holds
    // FIO_paramUnset, which must not reach the library as a value.
    bool apply;
    const char *call;
    int noteLevel;     // a note shown before the call, at this level
    // Used directly as the format string, so a note must contain exactly one unsigned conversion.
    const char *note;  // takes the value as unsigned
  };
  const bool ldmBucket = prefs->ldmBucketSizeLog != FIO_paramUnset;
  const bool ldmRate = prefs->ldmHashRateLog != FIO_paramUnset;
  const bool overlap = prefs->overlapLog != FIO_paramUnset;
  const CParamRow rows[] = {
      {ZSTD_c_contentSizeFlag,            prefs->contentSize,                                  true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_contentSizeFlag, prefs->contentSize)",                           0, nullptr},
      {ZSTD_c_dictIDFlag,                 prefs->dictIDFlag,                                   true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_dictIDFlag, prefs->dictIDFlag)",                                 0, nullptr},
      {ZSTD_c_checksumFlag,               prefs->checksumFlag,                                 true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_checksumFlag, prefs->checksumFlag)",                             0, nullptr},
      {ZSTD_c_compressionLevel,           cLevel,                                              true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_compressionLevel, cLevel)",                                      0, nullptr},
      {ZSTD_c_targetCBlockSize,           static_cast<int>(prefs->targetCBlockSize),           true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_targetCBlockSize, (int)prefs->targetCBlockSize)",                0, nullptr},
      {ZSTD_c_experimentalParam7,         prefs->srcSizeHint,                                  true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_experimentalParam7, (int)prefs->srcSizeHint)",                   0, nullptr},
      {ZSTD_c_enableLongDistanceMatching, prefs->ldmFlag,                                      true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_enableLongDistanceMatching, prefs->ldmFlag)",                    0, nullptr},
      {ZSTD_c_ldmHashLog,                 prefs->ldmHashLog,                                   true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_ldmHashLog, prefs->ldmHashLog)",                                 0, nullptr},
      {ZSTD_c_ldmMinMatch,                prefs->ldmMinMatch,                                  true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_ldmMinMatch, prefs->ldmMinMatch)",                               0, nullptr},
      {ZSTD_c_ldmBucketSizeLog,           prefs->ldmBucketSizeLog,                             ldmBucket, "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_ldmBucketSizeLog, prefs->ldmBucketSizeLog)",                     0, nullptr},
      {ZSTD_c_ldmHashRateLog,             prefs->ldmHashRateLog,                               ldmRate,   "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_ldmHashRateLog, prefs->ldmHashRateLog)",                         0, nullptr},
      {ZSTD_c_experimentalParam14,        prefs->useRowMatchFinder,                            true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_experimentalParam14, prefs->useRowMatchFinder)",                 0, nullptr},
      {ZSTD_c_windowLog,                  static_cast<int>(cp.windowLog),                      true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_windowLog, (int)comprParams.windowLog)",                         0, nullptr},
      {ZSTD_c_chainLog,                   static_cast<int>(cp.chainLog),                       true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_chainLog, (int)comprParams.chainLog)",                           0, nullptr},
      {ZSTD_c_hashLog,                    static_cast<int>(cp.hashLog),                        true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_hashLog, (int)comprParams.hashLog)",                             0, nullptr},
      {ZSTD_c_searchLog,                  static_cast<int>(cp.searchLog),                      true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_searchLog, (int)comprParams.searchLog)",                         0, nullptr},
      {ZSTD_c_minMatch,                   static_cast<int>(cp.minMatch),                       true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_minMatch, (int)comprParams.minMatch)",                           0, nullptr},
      {ZSTD_c_targetLength,               static_cast<int>(cp.targetLength),                   true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_targetLength, (int)comprParams.targetLength)",                   0, nullptr},
      {ZSTD_c_strategy,                   static_cast<int>(cp.strategy),                       true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_strategy, (int)comprParams.strategy)",                           0, nullptr},
      {ZSTD_c_experimentalParam5,         static_cast<int>(prefs->literalCompressionMode),     true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_experimentalParam5, (int)prefs->literalCompressionMode)",        0, nullptr},
      {ZSTD_c_experimentalParam8,         1,                                                   true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_experimentalParam8, 1)",                                         0, nullptr},
      {ZSTD_c_nbWorkers,                  prefs->nbWorkers,                                    true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_nbWorkers, prefs->nbWorkers)",                                   5, "set nb workers = %u \n"},
      {ZSTD_c_jobSize,                    prefs->jobSize,                                      true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_jobSize, prefs->jobSize)",                                       0, nullptr},
      {ZSTD_c_overlapLog,                 prefs->overlapLog,                                   overlap,   "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_overlapLog, prefs->overlapLog)",                                 3, "set overlapLog = %u \n"},
      {ZSTD_c_experimentalParam1,         prefs->rsyncable,                                    true,      "ZSTD_CCtx_setParameter(ress.cctx, ZSTD_c_experimentalParam1, prefs->rsyncable)",                          0, nullptr},
  };
  // The table's order is the call order, so moving a row changes when its parameter is set.
  for (const CParamRow &row : rows) {
    if (!row.apply) continue;
    if (row.note) DISPLAYLEVEL(row.noteLevel, row.note, static_cast<unsigned>(row.value));
    FIO_setCParam(c, row.param, row.value, row.call);
  }
}

// The order matters: patch tuning may change prefs and comprParams, so it comes before the
// dictionary is loaded and before the parameters go to the context. maxSrcFileSize plays a part in
// patch mode alone, and there a given streamSrcSize takes its place. A failure along the way ends
// the process, so the caller gets a complete set of resources.
static CompressionResources FIO_createCResources(FIO_Preferences *prefs, const char *dictFileName,
                                                 uint64_t maxSrcFileSize, int cLevel,
                                                 ZSTD_compressionParameters comprParams) {
  CompressionResources ress{};
  DISPLAYLEVEL(6, "FIO_createCResources \n");
  ress.cctx = ZSTD_createCCtx();
  if (!ress.cctx) FIO_raiseFatal(30, "allocation error (%s): can't create ZSTD_CCtx", strerror(errno));
  FIO_statDictionary(&ress.dictStat, dictFileName);
  bool map = prefs->dictMapping == switchEnable;
  if (prefs->patchMode && dictFileName) {
    uint64_t dictSize = UTIL_statSize(&ress.dictStat);
    // Saved first, because the tuning passes prefs to FIO_fitMemLimitToPatch. The test below has
    // to compare the dictionary with the limit as it was before that.
    uint64_t memLimitBefore = prefs->memLimit;
    FIO_tunePatchParams(prefs, &comprParams, dictSize, prefs->streamSrcSize ? prefs->streamSrcSize : maxSrcFileSize,
                        cLevel);
    // A dictionary above the original memory limit is mapped instead of read into the heap, even
    // when mapping was not asked for.
    if (dictSize > memLimitBefore) map = true;
  }
  // An explicit switchDisable wins over both reasons for mapping.
  FIO_loadDictionary(&ress.dict, dictFileName, prefs, &ress.dictStat, map && prefs->dictMapping != switchDisable);

  SyncStream &s = ress.stream;
  s.prefs = prefs;
  // These are the buffer sizes the library recommends for streaming. The output size is enough to
  // flush at least one complete compressed block in one call.
  s.inCapacity = ZSTD_CStreamInSize();
  s.outCapacity = ZSTD_CStreamOutSize();
  s.inBuffer = static_cast<unsigned char *>(malloc(s.inCapacity));
  s.outBuffer = static_cast<unsigned char *>(malloc(s.outCapacity));
  if (!s.inBuffer || !s.outBuffer) FIO_raiseFatal(101, "Allocation error : not enough memory");
  s.inStart = s.inBuffer;
  ress.dictPath = dictFileName;

  // Without long distance matching or a chosen window log, adaptive mode takes a fixed 8 MiB
  // window rather than the one the starting level implies. ldmFlag may have been set just above by
  // FIO_tunePatchParams, which is why this check comes after it.
  if (prefs->adaptEnabled && !prefs->ldmFlag && !comprParams.windowLog) comprParams.windowLog = kAdaptWindowLog;

  FIO_setCParams(ress.cctx, prefs, cLevel, comprParams);
  // Both calls keep a reference to dictBuffer and copy nothing. A prefix lasts for one frame, so
  // FIO_compressFilename_format gives it again for each file, while a loaded dictionary stays in
  // force for all following frames.
  if (prefs->patchMode)
    FIO_checkLib("ZSTD_CCtx_refPrefix(ress.cctx, ress.dict.dictBuffer, ress.dict.dictBufferSize)",
                 ZSTD_CCtx_refPrefix(ress.cctx, ress.dict.dictBuffer, ress.dict.dictBufferSize));
  else
    FIO_checkLib("ZSTD_CCtx_loadDictionary_byReference(ress.cctx, ress.dict.dictBuffer, ress.dict.dictBufferSize)",
                 ZSTD_CCtx_loadDictionary_byReference(ress.cctx, ress.dict.dictBuffer, ress.dict.dictBufferSize));
  // Returned by value: the members are handles and pointers to heap memory, so they stay valid in
  // the copy. Release one copy only.
  return ress;
}

// Call this after the last frame, because the context still refers to the dictionary freed here.
// Open streams are not closed; resetting the stream state merely forgets them.
static void FIO_releaseCResources(CompressionResources *ress) {
  FIO_freeDictionary(&ress->dict);
  free(ress->stream.inBuffer);
  free(ress->stream.outBuffer);
  ress->stream = SyncStream{};
  // In the library ZSTD_CStream and ZSTD_CCtx are the same type, so this frees the context made by
  // ZSTD_createCCtx.
  ZSTD_freeCStream(ress->cctx);
  ress->cctx = nullptr;
}

// Reads into the free space of the input buffer.  Returns the bytes read.
static size_t FIO_refillInput(SyncStream *s) {
  if (!s->source) return 0;
  // A buffer that is already full also gives 0, so 0 alone does not mean the end of the source.
  // FIO_encodeZstd looks at inLoaded as well.
  if (s->inLoaded >= std::min(s->inCapacity, ZSTD_CStreamInSize())) return 0;
  // Unconsumed bytes move to the front so that the free space is in one piece. memmove is needed
  // because the two ranges can overlap.
  if (s->inLoaded && s->inStart != s->inBuffer) memmove(s->inBuffer, s->inStart, s->inLoaded);
  s->inStart = s->inBuffer;
  size_t got = fread(s->inBuffer + s->inLoaded, 1, s->inCapacity - s->inLoaded, s->source);
  // A short count is normal at the end of the source or on a pipe; it is fatal when the stream
  // also reports an error.
  if (got < s->inCapacity - s->inLoaded && ferror(s->source)) FIO_raiseFatal(37, "Read error");
  s->inLoaded += got;
  return got;
}

namespace {

// State of the adaptive level control over one file.
struct AdaptState {
  // Has no default value, so FIO_encodeZstd must set it before the first check.
  TIME_t lastAdaptTime;
  // Progress at the last timed check, the baseline for the slow-down tests.
  ZSTD_frameProgression previous{};
  // Progress when speeding up was last considered. It moves forward less often than previous, so
  // its differences cover a longer stretch.
  ZSTD_frameProgression lastCorrection{};
  unsigned lastJobID = 0;
  // Calls to the compressor since the counters were last reset; inputBlocked counts those among
  // them that took no input.
  unsigned inputPresented = 0;
  unsigned inputBlocked = 0;
  // Set when a call began with nothing ready to flush, which means the output side was waiting for
  // the compressor. Slowing down would then make things worse.
  bool flushWaiting = false;
  // Stays set across timed checks until a new job starts, when the level is changed and the flag
  // is cleared.
  bool speedChange = false;  // decided, and which way
  bool slower = false;
};

}  // namespace

// Moves the level one step when a decision was made; the result stays
// inside the adaptive bounds, never becomes 0 and never passes the library's
// maximum.  Returns the (possibly unchanged) level.
int FIO_adaptLevel(const FIO_Preferences *prefs, ZSTD_CCtx *cctx, int level, bool slower) {
  int next;
  if (slower) {
    DISPLAYLEVEL(6, "slower speed , higher compression \n");
    // The step is clamped first and 0 is jumped over afterwards: from -1 the next slower level is
    // 1, and from 1 the next faster one is -1.
    next = std::min(std::min(level + 1, ZSTD_maxCLevel()), prefs->adaptMaxLevel);
    if (next == 0) next = 1;
  } else {
    DISPLAYLEVEL(6, "faster speed , lighter compression \n");
    next = std::max(level - 1, prefs->adaptMinLevel);
    if (next == 0) next = -1;
  }
  // Jumping over 0 can leave the bounds again. With adaptMinLevel at 0, a faster step from 1
  // clamps to 0, becomes -1 and is refused, so the level stays 1.
  if (next < prefs->adaptMinLevel || next > prefs->adaptMaxLevel || next > ZSTD_maxCLevel()) return level;
  // With workers, a level changed in the middle of a frame applies to the jobs that start
  // afterwards.
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, next);
  return next;
}

// Runs after every compressor call in adaptive mode but acts at most once per period. The first
// half compares what was produced with what was flushed and can decide to slow down. The second
// half runs when a new job has started; it looks at how the input was accepted, can decide in
// either direction, and then applies the decision through FIO_adaptLevel.
static void FIO_adaptiveControl(const FIO_Preferences *prefs, ZSTD_CCtx *cctx, AdaptState *a, int *level) {
  if (TIME_spanMicro(a->lastAdaptTime) <= kAdaptPeriodMicro) return;
  ZSTD_frameProgression zfp = ZSTD_getFrameProgression(cctx);
  a->lastAdaptTime = TIME_now();
  // During the first job there is no earlier progress worth comparing with.
  if (zfp.currentJobID > 1) {
    // No worker is active and nothing was consumed since the last check, so compression has
    // stalled behind full output buffers. A slower level costs nothing then.
    if (zfp.consumed == a->previous.consumed && zfp.nbActiveWorkers == 0) {
      DISPLAYLEVEL(6, "all buffers full : compression stopped => slow down \n");
      a->speedChange = true;
      a->slower = true;
    }
    unsigned long long newlyProduced = zfp.produced - a->previous.produced;
    unsigned long long newlyFlushed = zfp.flushed - a->previous.flushed;
    a->previous = zfp;
    // The output side lags by more than an eighth. With 800 KB flushed the limit is 900 KB, so 950
    // KB produced asks for a slower level, unless flushing had to wait for data in the meantime.
    if (newlyProduced > newlyFlushed * 9 / 8 && !a->flushWaiting) {
      DISPLAYLEVEL(6,
                   "compression faster than flush (%llu > %llu), and flushed was never slowed down by lack of "
                   "production => slow down \n",
                   newlyProduced, newlyFlushed);
      a->speedChange = true;
      a->slower = true;
    }
    a->flushWaiting = false;
  }
  // The same job is still the newest one, so a pending decision is kept for a later check.
  if (zfp.currentJobID <= a->lastJobID) return;
  DISPLAYLEVEL(6, "compression level adaptation check \n");
  // Waits until the workers have had time to fill up: with 4 workers the input counters are judged
  // from job 6 on. Until then they keep adding up.
  if (zfp.currentJobID > static_cast<unsigned>(prefs->nbWorkers) + 1) {
    // The compressor took input on each call, so the source is the slow side and there is time for
    // a higher level.
    if (a->inputBlocked == 0) {
      DISPLAYLEVEL(6, "input is never blocked => input is slower than ingestion \n");
      a->speedChange = true;
      a->slower = true;
    } else if (!a->speedChange) {
      unsigned long long newlyIngested = zfp.ingested - a->lastCorrection.ingested;
      unsigned long long newlyConsumed = zfp.consumed - a->lastCorrection.consumed;
      unsigned long long newlyProduced = zfp.produced - a->lastCorrection.produced;
      unsigned long long newlyFlushed = zfp.flushed - a->lastCorrection.flushed;
      a->lastCorrection = zfp;
      // inputBlocked is above 0 in this branch and each blocked call is also a presented one, so
      // the division has a non-zero divisor.
      DISPLAYLEVEL(6, "input blocked %u/%u(%.2f) - ingested:%u vs %u:consumed - flushed:%u vs %u:produced \n",
                   a->inputBlocked, a->inputPresented, static_cast<double>(a->inputBlocked) / a->inputPresented * 100,
                   static_cast<unsigned>(newlyIngested), static_cast<unsigned>(newlyConsumed),
                   static_cast<unsigned>(newlyFlushed), static_cast<unsigned>(newlyProduced));
      // Faster is chosen when three things hold: over an eighth of the calls were blocked,
      // flushing kept up with production and input kept up with consumption, each to within about
      // 3 percent. With 80 calls, 11 blocked is enough. Flushing 980 against 1000 produced also
      // passes, since 980 * 33 / 32 is 1010.
      if (a->inputBlocked > a->inputPresented / 8 && newlyFlushed * 33 / 32 > newlyProduced &&
          newlyIngested * 33 / 32 > newlyConsumed) {
        DISPLAYLEVEL(6, "recommend faster as in(%llu) >= (%llu)comp(%llu) <= out(%llu) \n", newlyIngested,
                     newlyConsumed, newlyProduced, newlyFlushed);
        a->speedChange = true;
        a->slower = false;
      }
    }
    a->inputBlocked = 0;
    a->inputPresented = 0;
  }
  if (a->speedChange) *level = FIO_adaptLevel(prefs, cctx, *level, a->slower);
  a->speedChange = false;
  a->lastJobID = zfp.currentJobID;
}

static void FIO_compressProgress(const FIO_RunContext *runCtx, ZSTD_CCtx *cctx, const char *srcFileName,
                                 uint64_t fileSize, const HumanSize &fileHs, int level) {
  if (!FIO_progressRefreshDue()) return;
  // Taken from the context and not from the bytes read, because with workers part of the input may
  // be loaded but not yet compressed.
  ZSTD_frameProgression zfp = ZSTD_getFrameProgression(cctx);
  // Dividing by at least 1 covers the time before the first byte is consumed.
  double cShare = static_cast<double>(zfp.produced) / static_cast<double>(zfp.consumed ? zfp.consumed : 1) * 100;
  FIO_noteProgressTime();
  // Blanks 79 columns and returns to the start of the line, so a shorter text leaves nothing of
  // the previous one behind.
  DISPLAY("\r%79s\r", "");
  HumanSize consumed = UTIL_humanSize(zfp.consumed);
  if (fioDisplay.verbosity >= 3) {
    HumanSize buffered = UTIL_humanSize(zfp.ingested - zfp.consumed);
    HumanSize produced = UTIL_humanSize(zfp.produced);
    DISPLAY("(L%i) Buffered:%5.*f%s - Consumed:%5.*f%s - Compressed:%5.*f%s => %.2f%% ", level, buffered.decimals,
            buffered.amount, buffered.unitText, consumed.decimals, consumed.amount, consumed.unitText,
            produced.decimals, produced.amount, produced.unitText, cShare);
    return;
  }
  if (runCtx->filesTotal > 1) {
    size_t len = strlen(srcFileName);
    // A long name is cut to three dots and its last 15 characters, 18 columns in all.
    if (len > 18)
      DISPLAY("Compress: %u/%u files. Current: ...%s ", runCtx->currentFileIndex + 1, runCtx->filesTotal,
              srcFileName + len - 15);
    else
      DISPLAY("Compress: %u/%u files. Current: %*s ", runCtx->currentFileIndex + 1, runCtx->filesTotal,
              static_cast<int>(18 - len), srcFileName);
  }
  DISPLAY("Read:%6.*f%4s ", consumed.decimals, consumed.amount, consumed.unitText);
  // Sources of unknown size, such as pipes, show the amount read without a total.
  if (fileSize != SIZE_UNKNOWN) DISPLAY("/%6.*f%4s", fileHs.decimals, fileHs.amount, fileHs.unitText);
  DISPLAY(" ==> %2.f%%", cShare);
}

// Compresses the attached source into the attached destination as one
// frame.  Returns the compressed size; *readsize receives the bytes read.
static uint64_t FIO_encodeZstd(FIO_RunContext *runCtx, FIO_Preferences *prefs, CompressionResources *ress,
                               const char *srcFileName, uint64_t fileSize, int compressionLevel, uint64_t *readsize) {
  SyncStream *s = &ress->stream;
  AdaptState adapt;
  adapt.lastAdaptTime = TIME_now();
  HumanSize fileHs = UTIL_humanSize(fileSize);
  DISPLAYLEVEL(6, "compression using zstd format \n");
  // Used for the memory estimate below. The library gets the size through
  // ZSTD_CCtx_setPledgedSrcSize, and it fails the frame if the input then has a different length.
  uint64_t pledged = SIZE_UNKNOWN;
  // A measured size goes before one the user stated with streamSrcSize. With neither, the frame is
  // compressed without a declared size.
  if (fileSize != SIZE_UNKNOWN) {
    FIO_checkLib("ZSTD_CCtx_setPledgedSrcSize(ress->cctx, fileSize)", ZSTD_CCtx_setPledgedSrcSize(ress->cctx, fileSize));
    pledged = fileSize;
  } else if (prefs->streamSrcSize) {
    FIO_checkLib("ZSTD_CCtx_setPledgedSrcSize(ress->cctx, prefs->streamSrcSize)",
                 ZSTD_CCtx_setPledgedSrcSize(ress->cctx, prefs->streamSrcSize));
    pledged = prefs->streamSrcSize;
  }
  int windowLog = 0;
  FIO_checkLib("ZSTD_CCtx_getParameter(ress->cctx, ZSTD_c_windowLog, &windowLog)",
               ZSTD_CCtx_getParameter(ress->cctx, ZSTD_c_windowLog, &windowLog));
  // 0 means that the library will choose. The same choice is worked out here for the report: 27,
  // the library's window log for long distance matching, or else the level's own value.
  if (windowLog == 0)
    windowLog = prefs->ldmFlag ? 27
                               : static_cast<int>(ZSTD_getCParams(compressionLevel, fileSize, 0).windowLog);
  if (fioDisplay.verbosity >= 4) {
    // A decoder needs no more than the window or the content, whichever is smaller. With a window
    // log of 23, a 5000-byte file is reported as 5000 bytes and not as 8 MiB.
    uint64_t need = std::max<uint64_t>(1, std::min<uint64_t>(1ull << windowLog, pledged));
    HumanSize h = UTIL_humanSize(need);
    DISPLAY("Decompression will require %.*f%s of memory\n", h.decimals, h.amount, h.unitText);
  }

  int level = compressionLevel;
  uint64_t compressedfilesize = 0;
  ZSTD_EndDirective directive = ZSTD_e_continue;
  // Each round loads one buffer and hands all of it to the compressor. The inner loop cannot end
  // with input left over, so the next refill starts with an empty buffer.
  do {
    size_t inSize = FIO_refillInput(s);
    DISPLAYLEVEL(6, "fread %u bytes from source \n", static_cast<unsigned>(inSize));
    *readsize += inSize;
    // The end is reached when nothing could be loaded, or already when the known size has been
    // read. In the second case the last piece goes in together with the end directive, without
    // another read to find the end of file.
    if (s->inLoaded == 0 || *readsize == fileSize) {
      // A source that shrank would only show as a library error otherwise.
      if (fileSize != SIZE_UNKNOWN && *readsize != fileSize)
        FIO_raiseFatal(27, "Read error : Incomplete read : %llu / %llu B", static_cast<unsigned long long>(*readsize),
                       static_cast<unsigned long long>(fileSize));
      directive = ZSTD_e_end;
    }
    ZSTD_inBuffer inBuff = {s->inStart, s->inLoaded, 0};
    // Starts above 0 so that an empty source still enters the loop once the directive is
    // ZSTD_e_end, and a valid empty frame is written.
    size_t stillToFlush = 1;
    // While input continues, taking all of it is enough. At the end, the calls go on until the
    // library reports that nothing is left to flush.
    while (inBuff.pos != inBuff.size || (directive == ZSTD_e_end && stillToFlush != 0)) {
      size_t oldPos = inBuff.pos;
      ZSTD_outBuffer outBuff = {s->outBuffer, s->outCapacity, 0};
      // Must be asked before the call below, which itself flushes and would change the answer.
      size_t toFlushNow = ZSTD_toFlushNow(ress->cctx);
      stillToFlush = ZSTD_compressStream2(ress->cctx, &outBuff, &inBuff, directive);
      FIO_checkLib("ZSTD_compressStream2(ress->cctx, &outBuff, &inBuff, directive)", stillToFlush);
      // Keeps the stream state in step with inBuff, as FIO_refillInput relies on inStart and
      // inLoaded.
      s->inStart += inBuff.pos - oldPos;
      s->inLoaded -= inBuff.pos - oldPos;
      if (s->inLoaded == 0) s->inStart = s->inBuffer;
      adapt.inputPresented++;
      // A call that took no input counts as blocked, even when it was made just to flush the end
      // of the frame.
      if (oldPos == inBuff.pos) adapt.inputBlocked++;
      if (!toFlushNow) adapt.flushWaiting = true;
      DISPLAYLEVEL(6,
                   "ZSTD_compress_generic(end:%u) => input pos(%u)<=(%u)size ; output generated %u bytes \n",
                   static_cast<unsigned>(directive), static_cast<unsigned>(inBuff.pos),
                   static_cast<unsigned>(inBuff.size), static_cast<unsigned>(outBuff.pos));
      // outBuffer is used again on the next pass, so its content has to be written now. The size
      // is counted even without a destination.
      if (outBuff.pos) {
        if (s->destination)
          s->pendingSkip = FIO_writeSparse(s->destination, s->outBuffer, outBuff.pos, prefs, s->pendingSkip);
        compressedfilesize += outBuff.pos;
      }
      if (prefs->adaptEnabled) FIO_adaptiveControl(prefs, ress->cctx, &adapt, &level);
      FIO_compressProgress(runCtx, ress->cctx, srcFileName, fileSize, fileHs, level);
    }
  } while (directive != ZSTD_e_end);

  // Settles trailing zeros after each frame. With a shared output the next frame then starts at
  // the right position, and the later FIO_finishSparse calls find a skip of 0 and do nothing.
  if (s->destination) {
    FIO_finishSparse(prefs, s->destination, s->pendingSkip);
    s->pendingSkip = 0;
  }
  return compressedfilesize;
}

// Compresses one attached source and reports on it. A failure in here ends the process through
// FIO_raiseFatal or FIO_checkLib, so a return means success and the result is 0.
static int FIO_compressFilename_format(FIO_RunContext *runCtx, FIO_Preferences *prefs, CompressionResources *ress,
                                       const char *dstFileName, const char *srcFileName, uint64_t srcSize,
                                       int compressionLevel) {
  TIME_t timeStart = TIME_now();
  clock_t cpuStart = clock();
  DISPLAYLEVEL(5, "%s: %llu bytes \n", srcFileName, static_cast<unsigned long long>(srcSize));
  // FIO_raiseFatal does not return, so the cases for the other formats need no break.
  switch (prefs->format) {
    case formatGzip:
      FIO_raiseFatal(20,
                     "zstd: %s: file cannot be compressed as gzip (zstd compiled without ZSTD_GZCOMPRESS) -- "
                     "ignored \n",
                     srcFileName);
    case formatXz:
    case formatLzma:
      FIO_raiseFatal(20,
                     "zstd: %s: file cannot be compressed as xz/lzma (zstd compiled without ZSTD_LZMACOMPRESS) -- "
                     "ignored \n",
                     srcFileName);
    case formatLz4:
      FIO_raiseFatal(20,
                     "zstd: %s: file cannot be compressed as lz4 (zstd compiled without ZSTD_LZ4COMPRESS) -- "
                     "ignored \n",
                     srcFileName);
    case formatZstd:
      break;
  }
  // A prefix serves one frame only; give it again for every file.
  if (prefs->patchMode && ress->dict.dictBuffer)
    FIO_checkLib("ZSTD_CCtx_refPrefix(ress.cctx, ress.dict.dictBuffer, ress.dict.dictBufferSize)",
                 ZSTD_CCtx_refPrefix(ress->cctx, ress->dict.dictBuffer, ress->dict.dictBufferSize));
  uint64_t readsize = 0;
  uint64_t compressedfilesize =
      FIO_encodeZstd(runCtx, prefs, ress, srcFileName, srcSize, compressionLevel, &readsize);
  // The totals across files feed the closing summary in FIO_compressMany.
  runCtx->inputBytesTotal += readsize;
  runCtx->outputBytesTotal += compressedfilesize;

  FIO_clearProgressLine();
  if (FIO_perFileSummary(runCtx) && FIO_summaryGate()) {
    HumanSize hrIn = UTIL_humanSize(readsize);
    HumanSize hrOut = UTIL_humanSize(compressedfilesize);
    // An empty source has no ratio to show, and computing one would divide by zero.
    if (readsize == 0)
      DISPLAY("%-20s :  (%6.*f%s => %6.*f%s, %s) \n", srcFileName, hrIn.decimals, hrIn.amount, hrIn.unitText,
              hrOut.decimals, hrOut.amount, hrOut.unitText, dstFileName);
    else
      DISPLAY("%-20s :%6.2f%%   (%6.*f%s => %6.*f%s, %s) \n", srcFileName,
              static_cast<double>(compressedfilesize) / static_cast<double>(readsize) * 100, hrIn.decimals,
              hrIn.amount, hrIn.unitText, hrOut.decimals, hrOut.amount, hrOut.unitText, dstFileName);
  }
  if (fioDisplay.verbosity >= 4) {
    // On POSIX systems clock() adds up the CPU time of all threads, so the load can pass 100%: 4
    // CPU seconds in 2 elapsed seconds give 200%.
    double cpuSeconds = static_cast<double>(clock() - cpuStart) / CLOCKS_PER_SEC;
    double seconds = static_cast<double>(TIME_spanNano(timeStart)) / 1e9;
    double cpuLoad = seconds > 0 ? cpuSeconds / seconds * 100 : 0;
    DISPLAY("%-20s : Completed in %.2f sec  (cpu load : %.0f%%)\n", srcFileName, seconds, cpuLoad);
  }
  return 0;
}

namespace {

// Carries the arguments through the void pointer of the destination callbacks. It lives on the
// stack of FIO_compressFilename_dstFile, and the pointers in it are borrowed.
struct CompressDstCtx {
  FIO_RunContext *runCtx;
  FIO_Preferences *prefs;
  CompressionResources *ress;
  const char *dstFileName;
  const char *srcFileName;
  uint64_t srcSize;
  int compressionLevel;
};

}  // namespace

// Starts each destination with no skip left over from the previous one, which would otherwise
// shift the new file's content.
static void FIO_compressDst_attach(void *p, FILE *dst) {
  auto *c = static_cast<CompressDstCtx *>(p);
  c->ress->stream.destination = dst;
  c->ress->stream.pendingSkip = 0;
}

static int FIO_compressDst_process(void *p) {
  auto *c = static_cast<CompressDstCtx *>(p);
  return FIO_compressFilename_format(c->runCtx, c->prefs, c->ress, c->dstFileName, c->srcFileName, c->srcSize,
                                     c->compressionLevel);
}

static int FIO_compressDst_close(void *p) {
  auto *c = static_cast<CompressDstCtx *>(p);
  SyncStream *s = &c->ress->stream;
  DISPLAYLEVEL(6, "FIO_compressFilename_dstFile: closing dst: %s \n", c->dstFileName);
  // Has to come before the close, because a pending skip still needs a seek and a write on the
  // open stream.
  if (!c->prefs->testOnly) FIO_finishSparse(c->prefs, s->destination, s->pendingSkip);
  s->pendingSkip = 0;
  int err = FIO_closeStream(s->destination);
  // FIO_compressFilename_dstFile takes a set destination as a shared output. If it stayed set, the
  // next file would go to this closed stream.
  s->destination = nullptr;
  return err;
}

static int FIO_compressFilename_dstFile(FIO_RunContext *runCtx, FIO_Preferences *prefs, CompressionResources *ress,
                                        const char *dstFileName, const char *srcFileName, const stat_t *srcStat,
                                        int compressionLevel) {
  // The size from the status is the length of the content for regular files only. Standard input,
  // pipes and devices are compressed until they end.
  uint64_t srcSize = (FIO_isStdin(srcFileName) || !UTIL_statIsRegular(srcStat)) ? SIZE_UNKNOWN : srcStat->size;
  // The shared output was opened by FIO_compressMany, which also closes it, so the open and close
  // steps are left out here.
  if (ress->stream.destination)
    return FIO_compressFilename_format(runCtx, prefs, ress, dstFileName, srcFileName, srcSize, compressionLevel);
  DISPLAYLEVEL(6, "FIO_compressFilename_dstFile: opening dst: %s \n", dstFileName);
  CompressDstCtx ctx{runCtx, prefs, ress, dstFileName, srcFileName, srcSize, compressionLevel};
  FIO_DestinationSteps steps{&ctx, FIO_compressDst_attach, FIO_compressDst_process, FIO_compressDst_close};
  return FIO_destinationProcedure(runCtx, prefs, srcFileName, srcStat, dstFileName, &steps);
}

// Handles one source from the checks to its optional removal. It returns 0 for success and also
// for a skipped file that is already compressed, and 1 when the source is refused or cannot be
// opened or closed.
static int FIO_compressFilename_srcFile(FIO_RunContext *runCtx, FIO_Preferences *prefs, CompressionResources *ress,
                                        const char *dstFileName, const char *srcFileName, int compressionLevel) {
  DISPLAYLEVEL(6, "FIO_compressFilename_srcFile: %s \n", srcFileName);
  bool isStdin = FIO_isStdin(srcFileName);
  if (!isStdin) {
    stat_t st;
    // A failed status query is not reported here; FIO_openSource tries the same path next and
    // prints the reason.
    if (UTIL_stat(-1, srcFileName, &st)) {
      if (UTIL_isDirectoryStat(&st)) {
        DISPLAYLEVEL(1, "zstd: %s is a directory -- ignored \n", srcFileName);
        return 1;
      }
      // Compares the files and not just the names, so another path to the dictionary is recognised
      // too.
      if (ress->dictPath && UTIL_isSameFileStat(srcFileName, ress->dictPath, &st, &ress->dictStat)) {
        DISPLAYLEVEL(1, "zstd: cannot use %s as an input file and dictionary \n", srcFileName);
        return 1;
      }
    }
  }
  if (prefs->skipCompressedInputs == 1 && UTIL_hasSuffixIn(srcFileName, compressedExtensions)) {
    DISPLAYLEVEL(4, "File is already compressed : %s \n", srcFileName);
    // Counts as success, so a list made up of such files does not end in an error.
    return 0;
  }
  stat_t srcStat;
  FILE *src = FIO_openSource(prefs, srcFileName, &srcStat);
  if (!src) return 1;
  SyncStream *s = &ress->stream;
  // Input left from an earlier source is dropped, so it cannot end up in this one's frame.
  s->source = src;
  s->inStart = s->inBuffer;
  s->inLoaded = 0;
  int result = FIO_compressFilename_dstFile(runCtx, prefs, ress, dstFileName, srcFileName, &srcStat, compressionLevel);
  s->source = nullptr;
  s->inStart = s->inBuffer;
  s->inLoaded = 0;
  // When closing fails the source is kept, because this return comes before the removal.
  if (FIO_closeSource(src, srcFileName)) return 1;
  if (prefs->removeSources && result == 0 && !isStdin) {
    // From here on the source may be gone, so the finished output must not be removed any more. A
    // fatal report deletes an armed destination, and the one just below would do that if the
    // removal failed.
    FIO_disarmInterruptCleanup();
    // The status taken when the source was opened goes along, so that a different file now found
    // under this name is not deleted.
    if (FIO_removeFileChecked(srcFileName, &srcStat))
      FIO_raiseFatal(1, "zstd: %s: %s", srcFileName, strerror(errno));
  }
  return result;
}

int FIO_compressOne(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *dstFileName,
                    const char *srcFileName, const char *dictFileName, int compressionLevel,
                    ZSTD_compressionParameters comprParams) {
  // The file size matters for patch mode, where the window is fitted to it.
  CompressionResources ress =
      FIO_createCResources(prefs, dictFileName, UTIL_getFileSize(srcFileName), compressionLevel, comprParams);
  int result = FIO_compressFilename_srcFile(runCtx, prefs, &ress, dstFileName, srcFileName, compressionLevel);
  FIO_releaseCResources(&ress);
  return result;
}

// All inputs into one output, or each into its own derived name.
int FIO_compressMany(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *const *inFileNames,
                     const char *outDirName, const char *outFileName, const char *suffix,
                     const char *dictFileName, int compressionLevel, ZSTD_compressionParameters comprParams) {
  // inFileNames must hold filesTotal entries.
  unsigned count = static_cast<unsigned>(runCtx->filesTotal);
  uint64_t maxSize = 0;
  // One context serves the whole list, so in patch mode its window has to fit the largest source.
  for (unsigned i = 0; i < count; i++) maxSize = std::max(maxSize, UTIL_getFileSize(inFileNames[i]));
  CompressionResources ress = FIO_createCResources(prefs, dictFileName, maxSize, compressionLevel, comprParams);
  int error = 0;
  if (outFileName) {
    // Both checks come before the output is opened, so a refusal leaves existing files as they
    // are.
    if (FIO_outputIsAnInput(runCtx, inFileNames, outFileName) ||
        FIO_confirmConcatenation(runCtx, prefs, outFileName, 1)) {
      FIO_releaseCResources(&ress);
      return 1;
    }
    FILE *dst = FIO_openDestination(runCtx, prefs, nullptr, nullptr, outFileName, 0666);
    if (!dst) {
      error = 1;
    } else {
      // Setting the destination here is what makes FIO_compressFilename_dstFile append each frame
      // to this stream.
      ress.stream.destination = dst;
      ress.stream.pendingSkip = 0;
      // The index lives in runCtx because the progress line reads it to show which file is
      // current.
      for (; runCtx->currentFileIndex < runCtx->filesTotal; runCtx->currentFileIndex++) {
        int status = FIO_compressFilename_srcFile(runCtx, prefs, &ress, outFileName,
                                                  inFileNames[runCtx->currentFileIndex], compressionLevel);
        if (!status) runCtx->filesProcessed++;
        // A failed source does not stop the list; the others are still compressed and the error is
        // kept for the return value.
        error |= status;
      }
      if (!prefs->testOnly) FIO_finishSparse(prefs, dst, ress.stream.pendingSkip);
      ress.stream.pendingSkip = 0;
      ress.stream.destination = nullptr;
      // Buffered data may first reach the disk at this point, so a failure means the output is
      // incomplete and ends the run.
      if (int err = FIO_closeStream(dst))
        FIO_raiseFatal(29, "Write error (%s) : cannot properly close %s", strerror(err), outFileName);
    }
  } else {
    // With one output directory, sources from different directories can end up with the same name,
    // so collisions are looked for before the first file is written.
    if (outDirName) {
      // Asks for at least one entry, because calloc may return null for a count of 0 and that
      // would look like a lack of memory.
      auto **included = static_cast<const char **>(calloc(count ? count : 1, sizeof(char *)));
      if (!included) FIO_raiseFatal(74, "%s : not enough memory for includedNamesTable", strerror(errno));
      // Sources that will be skipped leave a null entry in the table, as they produce no output to
      // collide with.
      for (unsigned i = 0; i < count; i++)
        if (!(prefs->skipCompressedInputs && UTIL_hasSuffixIn(inFileNames[i], compressedExtensions)))
          included[i] = inFileNames[i];
      int collision = FIO_findNameCollisions(included, count);
      // Frees the table alone; the names in it belong to the caller.
      free(included);
      if (collision) {
        FIO_releaseCResources(&ress);
        return 1;
      }
    }
    for (; runCtx->currentFileIndex < runCtx->filesTotal; runCtx->currentFileIndex++) {
      const char *srcFileName = inFileNames[runCtx->currentFileIndex];
      const char *dstFileName = FIO_compressedName(srcFileName, outDirName, suffix);
      int status = FIO_compressFilename_srcFile(runCtx, prefs, &ress, dstFileName, srcFileName, compressionLevel);
      if (!status) runCtx->filesProcessed++;
      error |= status;
    }
  }
  // A single file already has its own line, and a list in which nothing succeeded gets no total.
  if (runCtx->filesProcessed > 0 && runCtx->filesTotal > 1) {
    FIO_clearProgressLine();
    if (FIO_summaryGate()) {
      HumanSize hrIn = UTIL_humanSize(runCtx->inputBytesTotal);
      HumanSize hrOut = UTIL_humanSize(runCtx->outputBytesTotal);
      // Without input bytes the percentage is left out, since it would divide by zero.
      if (runCtx->inputBytesTotal == 0)
        DISPLAY("%3d files compressed : (%6.*f%4s => %6.*f%4s)\n", runCtx->filesProcessed, hrIn.decimals,
                hrIn.amount, hrIn.unitText, hrOut.decimals, hrOut.amount, hrOut.unitText);
      else
        DISPLAY("%3d files compressed : %.2f%% (%6.*f%4s => %6.*f%4s)\n", runCtx->filesProcessed,
                static_cast<double>(runCtx->outputBytesTotal) / static_cast<double>(runCtx->inputBytesTotal) * 100,
                hrIn.decimals, hrIn.amount, hrIn.unitText, hrOut.decimals, hrOut.amount, hrOut.unitText);
    }
  }
  FIO_releaseCResources(&ress);
  return error;
}
