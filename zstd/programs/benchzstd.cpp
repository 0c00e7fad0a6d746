// In-memory benchmark: loads the inputs, cuts them into blocks, measures
// each level in timed passes that alternate compression and decompression,
// and checks that decompression restores the data.
#include "benchzstd.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xxhash.h>

#include "cpu.h"
#include "datagen.h"
#include "display.h"
#include "timefn.h"
#include "util.h"

namespace {

// Turns input files or generated data into one contiguous buffer described by a LevelInput, then
// runs the requested levels over it one by one. For a level, measure_level allocates contexts,
// block tables and buffers, and measurement_loop cuts the input into blocks and alternates timed
// passes until both directions have used up their time. The two directions meet in shared tables:
// compression writes its buffers and sizes where decompression reads its input, so compression has
// to run first. In decode-only mode the input frames are copied into those same tables and no
// compression pass runs. Nonzero error numbers travel up as return values, but a failed context
// set-up ends the process.
constexpr const char *benchVersion = "1.6.0";
constexpr size_t maxDictSize = 64u * 1024 * 1024;
constexpr size_t probeStep = 64ull * 1024 * 1024;
constexpr size_t probeCap = 8ull * 1024 * 1024 * 1024;

// Owns one malloc block.
struct Block {
  void *ptr = nullptr;
  Block() = default;
  // A zero size still requests one byte, because malloc(0) may return null; a null ptr after
  // allocation therefore means out of memory and nothing else.
  explicit Block(size_t size) : ptr(malloc(size ? size : 1)) {}
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;
  ~Block() { free(ptr); }
  // The old block is freed before the new one is requested, so its contents are lost and pointers
  // into it dangle. After a failure ptr is null and the destructor still works.
  void reset(size_t size) {
    free(ptr);
    ptr = malloc(size ? size : 1);
  }
  template <class T>
  T *as() const {
    return static_cast<T *>(ptr);
  }
};

// Reports error n of a failing step and returns n.
int benchError(int n, const char *fmt, const char *arg = nullptr) {
  DISPLAY_ERR(1, "Error %i : ", n);
  DISPLAY_ERR(1, fmt, arg);
  DISPLAY_ERR(1, " \n");
  return n;
}

// ---- timed measurement ----

using BlockFunction = size_t (*)(const void *src, size_t srcSize, void *dst, size_t dstCapacity, void *payload);
using InitFunction = void (*)(void *payload);
using ErrorTest = unsigned (*)(size_t result);

// What one pass works on. The arrays run in parallel with nbBlocks entries each and are borrowed,
// so they must outlive the pass. init, isError and blockResults may be null; run_once tests them
// before use.
struct RunParams {
  BlockFunction function;
  void *payload;
  InitFunction init;
  void *initPayload;
  ErrorTest isError;
  size_t nbBlocks;
  const void *const *srcBuffers;
  const size_t *srcSizes;
  void *const *dstBuffers;
  const size_t *dstCapacities;
  size_t *blockResults;
};

// The time and the sum both describe one loop over the blocks, however many loops were run. After
// an error, errorResult holds the failing return value and the other two numbers are not usable.
struct RunResult {
  bool error;
  size_t errorResult;
  double nsPerRun;
  size_t sumOfReturn;
};

// State carried from one run_timed call to the next: spentNs adds up until runner_done reports the
// end, and loopCount keeps its calibration so that later calls need not start from one loop again.
struct TimedRunner {
  uint64_t spentNs;
  uint64_t budgetNs;
  uint64_t runBudgetNs;
  RunResult bestRun;
  unsigned loopCount;
};

// Budgets in milliseconds, 64-bit so that a large -i# cannot wrap.
void runner_reset(TimedRunner *r, uint64_t totalMs, uint64_t runMs) {
  if (totalMs == 0) totalMs = 1;
  if (runMs == 0) runMs = 1;
  if (runMs > totalMs) runMs = totalMs;
  r->budgetNs = totalMs * 1000000ull;
  r->runBudgetNs = runMs * 1000000ull;
  r->spentNs = 0;
  r->bestRun = RunResult{false, 0, 2e18, ~static_cast<size_t>(0)};
  r->loopCount = 1;
}

bool runner_done(const TimedRunner *r) { return r->spentNs >= r->budgetNs; }

// Runs the function over the blocks nbLoops times under one clock reading and divides the elapsed
// time by the loops.
RunResult run_once(const RunParams *p, unsigned nbLoops) {
  if (nbLoops < 1) nbLoops = 1;
  // pre-touch every destination so page faults are not timed
  for (size_t i = 0; i < p->nbBlocks; i++) memset(p->dstBuffers[i], 0xE5, p->dstCapacities[i]);
  RunResult result{false, 0, 0, 0};
  TIME_t start = TIME_now();
  // The init call comes after the clock has started, so its cost is part of the measurement,
  // spread over the loops of this pass.
  if (p->init) p->init(p->initPayload);
  for (unsigned loop = 0; loop < nbLoops; loop++) {
    for (size_t i = 0; i < p->nbBlocks; i++) {
      size_t r = p->function(p->srcBuffers[i], p->srcSizes[i], p->dstBuffers[i], p->dstCapacities[i], p->payload);
      // Later loops repeat the same work on the same blocks, so results are stored, tested and
      // summed in the first loop alone. This keeps sumOfReturn a total for one loop, and keeps
      // bookkeeping out of the repeated part.
      if (loop == 0) {
        if (p->blockResults) p->blockResults[i] = r;
        if (p->isError && p->isError(r)) {
          result.error = true;
          result.errorResult = r;
          return result;
        }
        result.sumOfReturn += r;
      }
    }
  }
  uint64_t elapsed = TIME_spanNano(start);
  if (elapsed == 0) elapsed = 1;  // a coarse clock must not give an infinite speed
  result.nsPerRun = static_cast<double>(elapsed) / nbLoops;
  return result;
}

// Repeats run_once until a pass lasts at least half the run budget, adjusting the loop count on
// the way. With a 1 s budget and 5 ms per loop: the first pass takes 5 ms, under the 20 ms
// threshold, so 10 loops follow; these take 50 ms, which gives 1000 / 5 + 1 = 201 loops; that pass
// lasts about 1 s and is returned.
RunResult run_timed(TimedRunner *r, const RunParams *p) {
  const double minRunNs = static_cast<double>(r->runBudgetNs) / 2;
  for (;;) {
    RunResult run = run_once(p, r->loopCount);
    // An error leaves at once with spentNs untouched, so a caller that ignored it and waited for
    // runner_done could loop forever.
    if (run.error) return run;
    double length = run.nsPerRun * r->loopCount;
    // Passes too short to be returned are charged as well, so calibration counts against the total
    // budget.
    r->spentNs += static_cast<uint64_t>(length);
    // Above a fiftieth of the run budget the time per loop is precise enough to compute the next
    // loop count from; below it the count just grows tenfold. The + 1 keeps the count from
    // becoming zero when one loop takes longer than the budget.
    if (length > static_cast<double>(r->runBudgetNs) / 50) {
      double fastest = r->bestRun.nsPerRun < run.nsPerRun ? r->bestRun.nsPerRun : run.nsPerRun;
      r->loopCount = static_cast<unsigned>(static_cast<double>(r->runBudgetNs) / fastest) + 1;
    } else {
      r->loopCount *= 10;
    }
    if (length < minRunNs) continue;
    return r->bestRun.nsPerRun < run.nsPerRun ? r->bestRun : run;
  }
}

// ---- compression and decompression of one block ----

struct CompressPayload {
  // The payload borrows its pointers: the context belongs to LevelResources, the settings and
  // dictionary to the callers further up.
  ZSTD_CCtx *cctx;
  int cLevel;
  const ZSTD_compressionParameters *comprParams;
  const BenchSettings *adv;
  const void *dict;
  size_t dictSize;
};

struct DecompressPayload {
  ZSTD_DCtx *dctx;
  const void *dict;
  size_t dictSize;
};

// A failed set-up call ends the process: the measurement cannot go on.
void checkSetup(size_t result, const char *callText) {
  if (!ZSTD_isError(result)) return;
  DISPLAY_ERR(1, "Error : ");
  DISPLAY_ERR(1, "%s failed : %s", callText, ZSTD_getErrorName(result));
  DISPLAY_ERR(1, " \n");
  exit(1);
}

// Runs at the start of each compression pass. The reset drops the parameters and the dictionary of
// the pass before, so everything has to be set again here.
void setup_compressor(void *opaque) {
  CompressPayload *c = static_cast<CompressPayload *>(opaque);
  ZSTD_CCtx *ctx = c->cctx;
  const BenchSettings *adv = c->adv;
  const ZSTD_compressionParameters *comprParams = c->comprParams;
  ZSTD_CCtx_reset(ctx, ZSTD_reset_session_and_parameters);
  struct Setting {
    ZSTD_cParameter param;
    int value;
    const char *text;
  };
  // The table pairs each parameter with the text printed if it is refused. One worker is mapped to
  // 0, which makes zstd compress in the calling thread instead of starting a worker. A 0 in the
  // compression parameters leaves the choice to the level, while a nonzero value overrides it.
  const Setting settings[] = {
      adv->nbWorkers == 1
          ? Setting{ZSTD_c_nbWorkers, 0, "ZSTD_CCtx_setParameter(ctx, ZSTD_c_nbWorkers, 0)"}
          : Setting{ZSTD_c_nbWorkers, adv->nbWorkers, "ZSTD_CCtx_setParameter(ctx, ZSTD_c_nbWorkers, adv->nbWorkers)"},
      {ZSTD_c_compressionLevel, c->cLevel, "ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, cLevel)"},
      {ZSTD_c_useRowMatchFinder, adv->useRowMatchFinder,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_useRowMatchFinder, adv->useRowMatchFinder)"},
      {ZSTD_c_enableLongDistanceMatching, adv->ldmFlag,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_enableLongDistanceMatching, adv->ldmFlag)"},
      {ZSTD_c_ldmMinMatch, adv->ldmMinMatch, "ZSTD_CCtx_setParameter(ctx, ZSTD_c_ldmMinMatch, adv->ldmMinMatch)"},
      {ZSTD_c_ldmHashLog, adv->ldmHashLog, "ZSTD_CCtx_setParameter(ctx, ZSTD_c_ldmHashLog, adv->ldmHashLog)"},
      {ZSTD_c_ldmBucketSizeLog, adv->ldmBucketSizeLog,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_ldmBucketSizeLog, adv->ldmBucketSizeLog)"},
      {ZSTD_c_ldmHashRateLog, adv->ldmHashRateLog,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_ldmHashRateLog, adv->ldmHashRateLog)"},
      {ZSTD_c_windowLog, (int)comprParams->windowLog,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_windowLog, (int)comprParams->windowLog)"},
      {ZSTD_c_hashLog, (int)comprParams->hashLog, "ZSTD_CCtx_setParameter( ctx, ZSTD_c_hashLog, (int)comprParams->hashLog)"},
      {ZSTD_c_chainLog, (int)comprParams->chainLog,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_chainLog, (int)comprParams->chainLog)"},
      {ZSTD_c_searchLog, (int)comprParams->searchLog,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_searchLog, (int)comprParams->searchLog)"},
      {ZSTD_c_minMatch, (int)comprParams->minMatch,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_minMatch, (int)comprParams->minMatch)"},
      {ZSTD_c_targetLength, (int)comprParams->targetLength,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_targetLength, (int)comprParams->targetLength)"},
      {ZSTD_c_literalCompressionMode, (int)adv->literalCompressionMode,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_literalCompressionMode, (int)adv->literalCompressionMode)"},
      {ZSTD_c_strategy, (int)comprParams->strategy,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_strategy, (int)comprParams->strategy)"},
      {ZSTD_c_targetCBlockSize, (int)adv->targetCBlockSize,
       "ZSTD_CCtx_setParameter( ctx, ZSTD_c_targetCBlockSize, (int)adv->targetCBlockSize)"},
  };
  for (const Setting &setting : settings)
    checkSetup(ZSTD_CCtx_setParameter(ctx, setting.param, setting.value), setting.text);
  // A null dictionary of size 0 is valid here and means compressing without one.
  checkSetup(ZSTD_CCtx_loadDictionary(ctx, c->dict, c->dictSize),
             "ZSTD_CCtx_loadDictionary(ctx, dictBuffer, dictBufferSize)");
}

void setup_decompressor(void *opaque) {
  DecompressPayload *d = static_cast<DecompressPayload *>(opaque);
  checkSetup(ZSTD_DCtx_reset(d->dctx, ZSTD_reset_session_and_parameters),
             "ZSTD_DCtx_reset(dctx, ZSTD_reset_session_and_parameters)");
  checkSetup(ZSTD_DCtx_loadDictionary(d->dctx, d->dict, d->dictSize),
             "ZSTD_DCtx_loadDictionary(dctx, dictBuffer, dictBufferSize)");
}

// Each call produces a complete frame, and the parameters and dictionary from setup_compressor
// stay in force from block to block. Blocks can thus be decoded independently of each other.
size_t compress_block(const void *src, size_t srcSize, void *dst, size_t dstCapacity, void *payload) {
  return ZSTD_compress2(static_cast<CompressPayload *>(payload)->cctx, dst, dstCapacity, src, srcSize);
}

// Decodes every frame of the block into its fixed output; returns the bytes
// written or an error code.
size_t decompress_block(const void *src, size_t srcSize, void *dst, size_t dstCapacity, void *payload) {
  ZSTD_DCtx *dctx = static_cast<DecompressPayload *>(payload)->dctx;
  ZSTD_inBuffer in = {src, srcSize, 0};
  ZSTD_outBuffer out = {dst, dstCapacity, 0};
  // Starting at 1 makes the loop run at least once even for empty input. ZSTD_decompressStream
  // returns 0 when a frame is complete, so the loop ends when a frame has just finished and no
  // input is left; further input starts the next frame.
  size_t ret = 1;
  while (in.pos < in.size || ret != 0) {
    size_t inBefore = in.pos, outBefore = out.pos;
    ret = ZSTD_decompressStream(dctx, &out, &in);
    if (ZSTD_isError(ret)) return ret;
    // zstd encodes errors as negated codes cast to size_t, so values built this way are recognised
    // by isZstdError just like the library's own.
    if (ret != 0 && out.pos == out.size) return static_cast<size_t>(-ZSTD_error_dstSize_tooSmall);
    // The input is used up and the call moved neither position, so another call could not make
    // progress either. Without this test a truncated frame would loop forever.
    if (ret != 0 && in.pos == in.size && in.pos == inBefore && out.pos == outBefore)
      return static_cast<size_t>(-ZSTD_error_srcSize_wrong);
  }
  return out.pos;
}

unsigned isZstdError(size_t result) { return ZSTD_isError(result); }

// ---- one level ----

struct LevelInput {
  const void *srcBuffer;
  size_t srcSize;
  const size_t *fileSizes;
  unsigned nbFiles;
  const void *dict;
  size_t dictSize;
  const char *displayName;
};

// One entry per block in each table. The memory is uninitialised, so only the first nbBlocks
// entries filled by measurement_loop may be read; ok() must be checked before that.
struct BlockTables {
  Block srcPtrs, srcSizes, cPtrs, cCapacities, cSizes, resPtrs, resSizes;
  explicit BlockTables(size_t n)
      : srcPtrs(n * sizeof(void *)), srcSizes(n * sizeof(size_t)), cPtrs(n * sizeof(void *)),
        cCapacities(n * sizeof(size_t)), cSizes(n * sizeof(size_t)), resPtrs(n * sizeof(void *)),
        resSizes(n * sizeof(size_t)) {}
  bool ok() const {
    return srcPtrs.ptr && srcSizes.ptr && cPtrs.ptr && cCapacities.ptr && cSizes.ptr && resPtrs.ptr && resSizes.ptr;
  }
};

struct LevelResources {
  BlockTables tables;
  TimedRunner cRunner;
  TimedRunner dRunner;
  ZSTD_CCtx *cctx;
  ZSTD_DCtx *dctx;
  Block compressed;
  size_t compressedCapacity;
  Block result;
  // The compressed blocks lie one after another, each with its own ZSTD_compressBound. The 1024
  // extra bytes per block cover what the separate bounds add up to beyond the bound of the whole.
  // compressedCapacity must repeat the same formula, since it is used to fill the buffer.
  explicit LevelResources(size_t maxBlocks, size_t srcSize)
      : tables(maxBlocks), cctx(ZSTD_createCCtx()), dctx(ZSTD_createDCtx()),
        compressed(ZSTD_compressBound(srcSize) + 1024 * maxBlocks),
        compressedCapacity(ZSTD_compressBound(srcSize) + 1024 * maxBlocks), result(srcSize) {}
  LevelResources(const LevelResources &) = delete;
  LevelResources &operator=(const LevelResources &) = delete;
  // Also runs when ok() was false; both free functions accept null.
  ~LevelResources() {
    ZSTD_freeCCtx(cctx);
    ZSTD_freeDCtx(dctx);
  }
  bool ok() const { return tables.ok() && cctx && dctx && compressed.ptr && result.ptr; }
};

// Frames of the progress spinner; their number has to match the modulo that advances markNb.
const char *const marks[] = {" |", " /", " =", " \\"};

// Blocks of blockSize needed for size bytes, rounded up without the sum
// that a block size near the top of size_t would wrap.
size_t blocksFor(size_t size, size_t blockSize) { return size / blockSize + (size % blockSize != 0); }

}  // namespace

// Finds the first differing byte by a linear scan, then turns its offset into a block number and a
// position in that block.
void BENCH_reportMismatch(const void *source, const void *decoded, size_t size, const size_t *blockSizes,
                          size_t nbBlocks, int displayLevel) {
  DISPLAY_setLevel(displayLevel);
  const unsigned char *src = static_cast<const unsigned char *>(source);
  const unsigned char *res = static_cast<const unsigned char *>(decoded);
  size_t u = 0;
  while (u < size && src[u] == res[u]) u++;
  if (u == size) {
    DISPLAY_ERR(1, "no difference detected\n");
    return;
  }
  // blocks restart at every input, so the one holding u is found by walking
  // the table, not by dividing by the block size
  size_t segment = 0, pos = u;
  while (segment + 1 < nbBlocks && pos >= blockSizes[segment]) pos -= blockSizes[segment++];
  DISPLAY_ERR(1, "Decoding error at pos %u ", static_cast<unsigned>(u));
  DISPLAY_ERR(1, "(sample %u, chunk %u, pos %u) \n", static_cast<unsigned>(segment),
              static_cast<unsigned>(pos / 131072), static_cast<unsigned>(pos));
  const unsigned char *rows[] = {src, res};
  const char *labels[] = {"origin: ", "decode: "};
  for (int r = 0; r < 2; r++) {
    DISPLAY_ERR(1, "%s", labels[r]);
    // Up to five bytes of context; for a difference at offset 3 the row starts at 0 instead of
    // wrapping below it.
    for (size_t n = u >= 5 ? u - 5 : 0; n < u; n++) DISPLAY_ERR(1, "%02X ", rows[r][n]);
    DISPLAY_ERR(1, " :%02X:  ", rows[r][u]);
    // only the bytes that exist: the difference may sit at the very end
    for (size_t n = u + 1; n < size && n <= u + 2; n++) DISPLAY_ERR(1, "%02X ", rows[r][n]);
    DISPLAY_ERR(1, " \n");
  }
}

namespace {

// Decode-only set-up: the summed content size of every input's frames.
// Returns 0 or the error number.
int decodedSizes(const LevelInput &in, size_t *resSizes, size_t *total) {
  const unsigned char *p = static_cast<const unsigned char *>(in.srcBuffer);
  unsigned long long sum = 0;
  for (unsigned i = 0; i < in.nbFiles; i++) {
    unsigned long long size = ZSTD_findDecompressedSize(p, in.fileSizes[i]);
    if (size == ZSTD_CONTENTSIZE_UNKNOWN)
      return benchError(32, "Decompressed size cannot be determined: cannot benchmark");
    if (size == ZSTD_CONTENTSIZE_ERROR)
      return benchError(32, "Error while trying to assess decompressed size: data may be invalid");
    // The first test catches a wrap of the 64-bit sum, the second a total that size_t cannot hold
    // where it is narrower.
    if (sum + size < sum || sum + size > SIZE_MAX)
      return benchError(32, "decompressed size is too large for local system");
    // Indexed by file, yet stored in a table of blocks: decode-only mode makes exactly one block
    // per file, so both indexes agree.
    resSizes[i] = static_cast<size_t>(size);
    sum += size;
    p += in.fileSizes[i];
  }
  *total = static_cast<size_t>(sum);
  return 0;
}

// Runs the timed passes of one level.  Returns 0, 1 after a verification
// mismatch (the level still counts as measured), or an error number.
int measurement_loop(const LevelInput &in, LevelResources *res, size_t blockSize, int cLevel,
                     const ZSTD_compressionParameters *comprParams, const BenchSettings *adv, size_t maxBlocks) {
  const bool decodeOnly = adv->benchMode == BenchMode::decodeOnly;
  const char *name = in.displayName;
  size_t nameLen = strlen(name);
  // Keeps the last 17 characters, the width of the name column: a name of 20 characters is shown
  // from its fourth on.
  if (nameLen > 17) name += nameLen - 17;

  const void **srcPtrs = res->tables.srcPtrs.as<const void *>();
  size_t *srcSizes = res->tables.srcSizes.as<size_t>();
  void **cPtrs = res->tables.cPtrs.as<void *>();
  size_t *cCapacities = res->tables.cCapacities.as<size_t>();
  size_t *cSizes = res->tables.cSizes.as<size_t>();
  void **resPtrs = res->tables.resPtrs.as<void *>();
  size_t *resSizes = res->tables.resSizes.as<size_t>();

  size_t measuredSize = in.srcSize;
  size_t compressedSize = 0;
  double ratio = 0;
  if (decodeOnly) {
    int err = decodedSizes(in, resSizes, &measuredSize);
    if (err) return err;
    // The buffer was allocated for the size of the compressed input, so it is replaced by one for
    // the decoded size. This must happen before pointers into it are stored below.
    res->result.reset(measuredSize);
    if (!res->result.ptr) return benchError(33, "allocation error: not enough memory");
    compressedSize = in.srcSize;
    ratio = compressedSize ? static_cast<double>(measuredSize) / static_cast<double>(compressedSize) : 0;
  }

  // cut the inputs into blocks
  size_t nbBlocks = 0;
  {
    const unsigned char *src = static_cast<const unsigned char *>(in.srcBuffer);
    unsigned char *cPtr = res->compressed.as<unsigned char>();
    unsigned char *rPtr = res->result.as<unsigned char>();
    for (unsigned f = 0; f < in.nbFiles; f++) {
      size_t remaining = in.fileSizes[f];
      // A frame cannot be cut at an arbitrary place, so decode-only input stays one block per
      // file. Otherwise a file of 250 bytes with blocks of 100 gives 100, 100 and 50, and an empty
      // file gives no block.
      size_t pieces = decodeOnly ? 1 : blocksFor(remaining, blockSize);
      for (size_t b = 0; b < pieces && nbBlocks < maxBlocks; b++) {
        size_t thisSize = decodeOnly || remaining < blockSize ? remaining : blockSize;
        srcPtrs[nbBlocks] = src;
        srcSizes[nbBlocks] = thisSize;
        cPtrs[nbBlocks] = cPtr;
        if (decodeOnly) {
          cCapacities[nbBlocks] = thisSize;
          cSizes[nbBlocks] = thisSize;
          // The frames go where compression would have put its output, so the decompression
          // parameters are the same in both modes.
          memcpy(cPtr, src, thisSize);
          cPtr += thisSize;
          resPtrs[nbBlocks] = rPtr;
          rPtr += resSizes[f];
          resSizes[nbBlocks] = resSizes[f];
        } else {
          // Each block owns its worst-case room, so the compressed blocks do not touch each other
          // and usually have gaps between them. The decoded blocks, in contrast, are laid out
          // without gaps, which lets the final checksum cover them in one go.
          cCapacities[nbBlocks] = ZSTD_compressBound(thisSize);
          cPtr += cCapacities[nbBlocks];
          resPtrs[nbBlocks] = rPtr;
          resSizes[nbBlocks] = thisSize;
          rPtr += thisSize;
        }
        src += thisSize;
        remaining -= thisSize;
        nbBlocks++;
      }
    }
  }
  // touch the compressed buffer's pages before anything is timed
  if (!decodeOnly) gen_synthetic(res->compressed.ptr, res->compressedCapacity, 0.10, 0.50, 1);
  uint64_t crcOrig = decodeOnly ? 0 : XXH64(in.srcBuffer, in.srcSize, 0);

  CompressPayload cPayload{res->cctx, cLevel, comprParams, adv, in.dict, in.dictSize};
  DecompressPayload dPayload{res->dctx, in.dict, in.dictSize};
  // Passing cSizes as blockResults lets every compression pass record the real sizes, which
  // dParams then uses as its source sizes.
  RunParams cParams{compress_block, &cPayload, setup_compressor, &cPayload, isZstdError, nbBlocks,
                    srcPtrs,        srcSizes,  cPtrs,            cCapacities, cSizes};
  RunParams dParams{decompress_block, &dPayload, setup_decompressor, &dPayload, isZstdError, nbBlocks,
                    const_cast<const void *const *>(cPtrs), cSizes, resPtrs, resSizes, nullptr};

  DISPLAY_OUT(2, "\r%70s\r", "");
  DISPLAY_OUT(2, "%2s-%-17.17s :%10u -> \r", marks[0], name, static_cast<unsigned>(measuredSize));

  // Marking compression as done from the start is what turns the loop into a decode-only one.
  bool cDone = decodeOnly, dDone = false;
  double bestCSpeed = 0, bestDSpeed = 0;
  unsigned markNb = 0;
  // Compression comes first in each turn, so decompression finds valid blocks. When one direction
  // has used up its time the other goes on alone; decompression then keeps reading the blocks of
  // the last compression pass.
  while (!(cDone && dDone)) {
    if (!cDone) {
      RunResult r = run_timed(&res->cRunner, &cParams);
      if (r.error) return benchError(30, "compression error");
      compressedSize = r.sumOfReturn;
      ratio = static_cast<double>(measuredSize) / static_cast<double>(compressedSize ? compressedSize : 1);
      // Bytes per second: 10,000,000 bytes in 5,000,000 ns give 2,000,000,000, shown as 2000 MB/s.
      double speed = static_cast<double>(static_cast<uint64_t>(static_cast<double>(measuredSize) * 1e9 / r.nsPerRun));
      if (speed > bestCSpeed) bestCSpeed = speed;
      // Digits after the point shrink as the value grows, so the column keeps its width: 2.500,
      // 25.00, 250.0.
      int ratioAccuracy = ratio < 10 ? 3 : (ratio < 100 ? 2 : 1);
      int speedAccuracy = bestCSpeed < 10000000 ? 2 : 1;
      DISPLAY_OUT(2, "%2s-%-17.17s :%10u ->%10u (x%5.*f), %6.*f MB/s \r", marks[markNb], name,
                  static_cast<unsigned>(measuredSize), static_cast<unsigned>(compressedSize), ratioAccuracy, ratio,
                  speedAccuracy, bestCSpeed / 1000000);
      cDone = runner_done(&res->cRunner);
    }
    if (!dDone) {
      RunResult r = run_timed(&res->dRunner, &dParams);
      // every frame counts: a block that gives back less than its frames
      // announce was not really decoded
      if (r.error || (decodeOnly && r.sumOfReturn != measuredSize)) return benchError(30, "decompression error");
      double speed = static_cast<double>(static_cast<uint64_t>(static_cast<double>(measuredSize) * 1e9 / r.nsPerRun));
      if (speed > bestDSpeed) bestDSpeed = speed;
      int ratioAccuracy = ratio < 10 ? 3 : (ratio < 100 ? 2 : 1);
      int speedAccuracy = bestCSpeed < 10000000 ? 2 : 1;
      DISPLAY_OUT(2, "%2s-%-17.17s :%10u ->%10u (x%5.*f), %6.*f MB/s, %6.1f MB/s\r", marks[markNb], name,
                  static_cast<unsigned>(measuredSize), static_cast<unsigned>(compressedSize), ratioAccuracy, ratio,
                  speedAccuracy, bestCSpeed / 1000000, bestDSpeed / 1000000);
      dDone = runner_done(&res->dRunner);
    }
    markNb = (markNb + 1) % 4;
  }

  int status = 0;
  if (!decodeOnly) {
    // Checks what the last decompression pass left in the buffer. Decoded and source size are
    // equal in this mode, so in.srcSize covers the whole result.
    uint64_t crcCheck = XXH64(res->result.ptr, in.srcSize, 0);
    if (crcCheck != crcOrig) {
      DISPLAY_ERR(1, "!!! WARNING !!! %14s : Invalid Checksum : %x != %x   \n", name, static_cast<unsigned>(crcOrig),
                  static_cast<unsigned>(crcCheck));
      BENCH_reportMismatch(in.srcBuffer, res->result.ptr, in.srcSize, srcSizes, nbBlocks, DISPLAY_level());
      status = 1;
    }
  }
  if (DISPLAY_level() == 1) {
    if (adv->extraParam)
      DISPLAY_OUT(1, "-%-3i%11i (%5.3f) %6.2f MB/s %6.1f MB/s  %s (param=%d)\n", cLevel,
                  static_cast<int>(compressedSize), ratio, bestCSpeed / 1000000, bestDSpeed / 1000000, name,
                  adv->extraParam);
    else
      DISPLAY_OUT(1, "-%-3i%11i (%5.3f) %6.2f MB/s %6.1f MB/s  %s\n", cLevel, static_cast<int>(compressedSize), ratio,
                  bestCSpeed / 1000000, bestDSpeed / 1000000, name);
  }
  DISPLAY_OUT(2, "%2i#\n", cLevel);
  return status;
}

// One level: its resources, then the timed passes.  Returns 0, 1 after a
// verification mismatch, or an error number.
int measure_level(const LevelInput &in, int cLevel, const ZSTD_compressionParameters *comprParams,
                  const BenchSettings *adv) {
  const bool decodeOnly = adv->benchMode == BenchMode::decodeOnly;
  // Below 32, which includes the default 0, the chunk size is ignored; a block size equal to the
  // whole input then leaves each file in one piece.
  size_t blockSize = (adv->chunkSize >= 32 && !decodeOnly) ? adv->chunkSize : in.srcSize;
  // Avoids a division by zero in blocksFor.
  if (in.srcSize == 0) blockSize++;
  // Blocks restart at each file, so each file can add one partial block. Two files of 150 bytes
  // with blocks of 100 need 4 blocks; the estimate is 3 + 2 = 5.
  size_t maxBlocks = blocksFor(in.srcSize, blockSize) + in.nbFiles;
  LevelResources res(maxBlocks, in.srcSize);
  if (!res.ok()) return benchError(31, "allocation error : not enough memory");
  runner_reset(&res.cRunner, uint64_t{adv->seconds} * 1000, 1000);
  runner_reset(&res.dRunner, uint64_t{adv->seconds} * 1000, 1000);
  return measurement_loop(in, &res, blockSize, cLevel, comprParams, adv, maxBlocks);
}

// Every level of the range.  Returns 0, 1 when a level failed or did not
// verify, or 15 for a bad range.
int measure_levels(const LevelInput &input, int cLevel, int lastLevel, const ZSTD_compressionParameters *comprParams,
                   const BenchSettings *adv) {
  // A copy, so that the shortened display name does not change the caller's input.
  LevelInput in = input;
  const char *name = in.displayName;
  // The backslash is tried first, so a slash matters only in names without one.
  if (const char *bs = strrchr(name, '\\')) name = bs + 1;
  else if (const char *slash = strrchr(name, '/')) name = slash + 1;
  in.displayName = name;
  if (lastLevel > ZSTD_maxCLevel()) {
    DISPLAY_ERR(1, "Invalid Compression Level \n");
    return 15;
  }
  if (lastLevel < cLevel) {
    DISPLAY_ERR(1, "Invalid Compression Level Range \n");
    return 15;
  }
  if (adv->realTimePriority) {
    DISPLAY_ERR(2, "Note : switching to real-time priority \n");
    plat::setHighPriority();
  }
  if (DISPLAY_level() == 1 && !adv->extraParam)
    DISPLAY_OUT(1, "bench %s %s: input %u bytes, %u seconds, %u KB chunks\n", benchVersion, "",
                static_cast<unsigned>(in.srcSize), adv->seconds, static_cast<unsigned>(adv->chunkSize >> 10));
  int status = 0;
  for (int level = cLevel; level <= lastLevel; level++) {
    int r = measure_level(in, level, comprParams, adv);
    if (r == 1) status = 1;  // a mismatch: report it, measure the other levels
    else if (r != 0) return 1;
  }
  return status;
}

// Loads the named files one after another into the buffer.  Returns 0 or
// the error number.
int gather_inputs(void *buffer, size_t capacity, size_t *fileSizes, const char *const *names, unsigned nbNames) {
  size_t pos = 0;
  unsigned char *buf = static_cast<unsigned char *>(buffer);
  for (unsigned n = 0; n < nbNames; n++) {
    const char *name = names[n];
    if (UTIL_isDirectory(name)) {
      DISPLAY_ERR(2, "Ignoring %s directory...       \n", name);
      // Skipped names keep their slot with size 0, so fileSizes stays aligned with names.
      fileSizes[n] = 0;
      continue;
    }
    uint64_t size = UTIL_getFileSize(name);
    if (size == SIZE_UNKNOWN) {
      DISPLAY_ERR(2, "Cannot evaluate size of %s, ignoring ... \n", name);
      fileSizes[n] = 0;
      continue;
    }
    FILE *f = fopen(name, "rb");
    if (!f) return benchError(10, "cannot open file %s", name);
    DISPLAY_OUT(2, "Loading %s...       \r", name);
    bool last = false;
    size_t toRead = static_cast<size_t>(size);
    // The file that does not fit is loaded partly and ends the loading: with 100 bytes of capacity
    // and 70 used, a file of 50 gives 30. Names after it are not visited and keep the size the
    // caller put there.
    if (toRead > capacity - pos) {
      toRead = capacity - pos;
      last = true;
    }
    size_t got = fread(buf + pos, 1, toRead, f);
    fclose(f);
    if (got != toRead) return benchError(11, "invalid read %s", name);
    fileSizes[n] = toRead;
    pos += toRead;
    if (last) break;
  }
  if (pos == 0) return benchError(12, "no data to bench");
  return 0;
}

// The largest block below three times the inputs that can be allocated,
// probed in 64 MiB steps.
size_t probe_memory(size_t required) {
  // Starts above the request so that one step can be given back at the end. For 300 MiB: 256 + 128
  // = 384 MiB is tried, and success returns 320 MiB.
  size_t size = (required / probeStep) * probeStep + 2 * probeStep;
  if (size > probeCap) size = probeCap;
  for (;;) {
    void *p = malloc(size);
    // The probe is freed right away, so the result is an estimate and later allocations still need
    // their own check. If even a single step cannot be had, the function returns 0.
    if (p || size <= probeStep) {
      free(p);
      break;
    }
    size -= probeStep;
  }
  return size - probeStep;
}

// Copies the pattern with "%u" replaced by the number and "%%" by "%" into
// out (20 bytes).  Anything else is a programming error.
void format_count_name(char *out, const char *pattern, unsigned count) {
  constexpr size_t capacity = 20;
  size_t n = 0;
  auto put = [&](char c) {
    // Keeps one place for the terminator. The longest use here, " 4294967295 files", takes 17
    // characters and fits.
    if (n + 1 >= capacity) abort();
    out[n++] = c;
  };
  for (const char *p = pattern; *p; p++) {
    if (*p != '%') {
      put(*p);
      continue;
    }
    // Steps to the character after the percent sign. A pattern that ends in a lone percent sign
    // meets the terminator here and aborts, so the loop never runs past the end.
    p++;
    if (*p == '%') {
      put('%');
    } else if (*p == 'u') {
      char digits[12];
      int len = snprintf(digits, sizeof digits, "%u", count);
      for (int i = 0; i < len; i++) put(digits[i]);
    } else {
      abort();
    }
  }
  out[n] = '\0';
}

}  // namespace

BenchSettings BENCH_defaultSettings() {
  BenchSettings s;
  // Zero means no override for the numeric settings: whole files as blocks, no worker threads,
  // level defaults.
  memset(&s, 0, sizeof s);
  s.benchMode = BenchMode::both;
  s.seconds = 3;
  return s;
}

int BENCH_runFiles(const char *const *fileNames, unsigned nbFiles, const char *dictFileName, int cLevel,
                   int lastLevel, const ZSTD_compressionParameters *comprParams, int displayLevel,
                   const BenchSettings *adv) {
  DISPLAY_setLevel(displayLevel);
  uint64_t total = UTIL_getTotalFileSize(fileNames, nbFiles);
  if (nbFiles == 0) {
    DISPLAY_ERR(1, "No Files to Benchmark");
    return 13;
  }
  if (lastLevel > ZSTD_maxCLevel()) {
    DISPLAY_ERR(1, "Invalid Compression Level");
    return 14;
  }
  if (total == SIZE_UNKNOWN) {
    DISPLAY_ERR(1, "Error loading files");
    return 15;
  }
  // zero-filled: names that are not loaded must not give stale sizes
  size_t *fileSizes = static_cast<size_t *>(calloc(nbFiles, sizeof(size_t)));
  if (!fileSizes) {
    DISPLAY_ERR(1, "not enough memory for fileSizes");
    return 16;
  }
  // Hands the calloc block to an owner, so that the many returns below free it.
  Block sizesOwner;
  sizesOwner.ptr = fileSizes;

  Block dict;
  size_t dictSize = 0;
  if (dictFileName) {
    uint64_t size = UTIL_getFileSize(dictFileName);
    if (size == SIZE_UNKNOWN) {
      DISPLAY_ERR(1, "error loading %s : %s \n", dictFileName, strerror(errno));
      DISPLAY_ERR(1, "benchmark aborted");
      return 17;
    }
    if (size > maxDictSize) {
      DISPLAY_ERR(1, "dictionary file %s too large", dictFileName);
      return 18;
    }
    dictSize = static_cast<size_t>(size);
    dict.reset(dictSize);
    if (!dict.ptr) {
      DISPLAY_ERR(1, "not enough memory for dictionary (%u bytes)", static_cast<unsigned>(dictSize));
      return 19;
    }
    size_t loaded = 0;
    // The dictionary is loaded like a single input file, so an empty dictionary file is refused
    // there too with "no data to bench".
    if (gather_inputs(dict.ptr, dictSize, &loaded, &dictFileName, 1) != 0) return 1;
  }

  // A third of the probed memory goes to the source, since compressed and decoded buffers of about
  // the same size follow. The probe can return more than was asked for, hence the clamp to total.
  size_t benched = probe_memory(static_cast<size_t>(total) * 3) / 3;
  if (benched > total) benched = static_cast<size_t>(total);
  if (benched < total)
    fprintf(stderr, "Not enough memory; testing %u MB only...\n", static_cast<unsigned>(benched >> 20));
  Block src;
  // reset(0) would still allocate a byte, so the empty case is kept apart and reported as out of
  // memory.
  if (benched) src.reset(benched);
  if (benched == 0 || !src.ptr) {
    DISPLAY_ERR(1, "not enough memory for srcBuffer");
    return 20;
  }
  if (gather_inputs(src.ptr, benched, fileSizes, fileNames, nbFiles) != 0) return 1;

  char countName[20];
  const char *displayName = fileNames[0];
  if (nbFiles > 1) {
    format_count_name(countName, " %u files", nbFiles);
    displayName = countName;
  }
  size_t loadedTotal = 0;
  // The sum of what was really loaded; skipped names or a shortened last file make it smaller than
  // total.
  for (unsigned i = 0; i < nbFiles; i++) loadedTotal += fileSizes[i];
  LevelInput in{src.ptr, loadedTotal, fileSizes, nbFiles, dict.ptr, dictSize, displayName};
  return measure_levels(in, cLevel, lastLevel, comprParams, adv);
}

int BENCH_runSynthetic(int cLevel, int lastLevel, double compressibility,
                       const ZSTD_compressionParameters *comprParams, int displayLevel, const BenchSettings *adv) {
  DISPLAY_setLevel(displayLevel);
  // The chunk size doubles as the amount of data, so the generated input is not split into several
  // blocks.
  size_t size = adv->chunkSize ? adv->chunkSize : 10000000;
  Block src(size);
  if (!src.ptr) {
    DISPLAY_ERR(1, "allocation error : not enough memory \n");
    return 16;
  }
  char name[40];
  if (compressibility < 0) {
    gen_lorem(src.ptr, size, 0);
    snprintf(name, sizeof name, "Lorem ipsum");
  } else {
    gen_synthetic(src.ptr, size, compressibility, 0.0, 0);
    // A compressibility of 0.5 is shown as "Synthetic 50%".
    snprintf(name, sizeof name, "Synthetic %u%%", static_cast<unsigned>(compressibility * 100));
  }
  size_t fileSize = size;
  LevelInput in{src.ptr, size, &fileSize, 1, nullptr, 0, name};
  return measure_levels(in, cLevel, lastLevel, comprParams, adv);
}
