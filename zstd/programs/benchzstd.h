// In-memory benchmark of compression and decompression over a level range,
// on files or on generated data.
#pragma once
#include <cstddef>

#ifndef ZSTD_STATIC_LINKING_ONLY
#define ZSTD_STATIC_LINKING_ONLY
#endif
#include <zstd.h>

enum class BenchMode { both, decodeOnly };

struct BenchSettings {
  BenchMode benchMode;
  unsigned seconds;
  size_t chunkSize;
  size_t targetCBlockSize;
  int nbWorkers;
  bool realTimePriority;
  int extraParam;
  int ldmFlag;
  int ldmMinMatch;
  int ldmHashLog;
  int ldmBucketSizeLog;
  int ldmHashRateLog;
  int literalCompressionMode;
  int useRowMatchFinder;
};

BenchSettings BENCH_defaultSettings();

// Benchmarks the files (all at once); returns the status of the run.
int BENCH_runFiles(const char *const *fileNames, unsigned nbFiles, const char *dictFileName, int cLevel,
                   int lastLevel, const ZSTD_compressionParameters *comprParams, int displayLevel,
                   const BenchSettings *adv);
// Benchmarks generated data: lorem-ipsum text for a negative compressibility,
// else synthetic data with that match probability.
int BENCH_runSynthetic(int cLevel, int lastLevel, double compressibility,
                       const ZSTD_compressionParameters *comprParams, int displayLevel,
                       const BenchSettings *adv);
// After a failed verification: prints where the decoded data first differs
// from the source, with the block (of the given sizes, in order) holding it.
void BENCH_reportMismatch(const void *source, const void *decoded, size_t size, const size_t *blockSizes,
                          size_t nbBlocks, int displayLevel);
