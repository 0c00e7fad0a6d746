// Dictionary training front end: shuffles the sample names, sizes the
// sample buffer to the available memory, loads the samples (whole files up
// to 128 KiB, or fixed-size chunks), trains and writes the dictionary.
#include "dibio.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zstd_errors.h>

#include "console.h"
#include "datagen.h"
#include "display.h"
#include "fileio.h"
#include "fs.h"
#include "timefn.h"
#include "util.h"

namespace {

constexpr size_t sampleSizeMax = 128 * 1024;
constexpr int64_t oversizedThreshold = 256 * 1024;
constexpr size_t probeStep = 8u << 20;
constexpr size_t probeCap = 128ull << 30;
constexpr size_t samplesMax = 2ull << 30;
constexpr int minSamples = 5;
constexpr size_t guardBand = 32;
constexpr uint64_t refreshMicro = 166666;
constexpr unsigned fastCoverMaxF = 31;  // the fast cover trainer's own bound

// Ends the process with a training status, the message always printed.
[[noreturn]] void dibFatal(int status, const char *fmt, const char *a = "", const char *b = "") {
  fprintf(stderr, "Error %i : ", status);
  fprintf(stderr, fmt, a, b);
  fprintf(stderr, "\n");
  fflush(stderr);
  exit(status);
}

struct SampleStats {
  int64_t totalSize;
  int nbSamples;
  bool oversized;
  std::vector<int64_t> sizes;  // of each file, as first seen; -1: unreadable
};

// A fixed shuffle seeded by the frame magic number: the subset loaded when
// not everything fits is random, and the same on every run.
void shuffle_names(const char **names, unsigned count) {
  if (count == 0) return;
  uint32_t state = 0xFD2FB528u;
  for (unsigned i = count - 1; i > 0; i--) {
    uint32_t j = (gen_rand(&state) >> 5) % (i + 1);
    const char *t = names[i];
    names[i] = names[j];
    names[j] = t;
  }
}

int64_t fileSizeOf(const char *name) {
  uint64_t size = UTIL_getFileSize(name);
  return size == SIZE_UNKNOWN ? -1 : static_cast<int64_t>(size);
}

// Each file is looked at once: loading goes by the sizes seen here.
SampleStats sample_stats(const char **names, int nbFiles, size_t chunkSize) {
  SampleStats st{0, 0, false, {}};
  st.sizes.reserve(nbFiles > 0 ? static_cast<size_t>(nbFiles) : 0);
  for (int n = 0; n < nbFiles; n++) {
    int64_t size = fileSizeOf(names[n]);
    st.sizes.push_back(size);
    if (size == 0) {
      DISPLAY_NOTE(3, "Sample file '%s' has zero size, skipping...\n", names[n]);
      continue;
    }
    if (size < 0) {
      DISPLAY_NOTE(3, "Sample file '%s' is unreadable or stat failed, skipping...\n", names[n]);
      continue;
    }
    // unsigned and without a rounding sum: a chunk size near the top of the
    // range must neither wrap nor turn negative
    uint64_t usize = static_cast<uint64_t>(size);
    uint64_t pieces = chunkSize ? usize / chunkSize + (usize % chunkSize != 0) : 1;
    if (pieces > static_cast<uint64_t>(INT32_MAX - st.nbSamples))
      dibFatal(14, "too many samples for dictionary training");
    st.nbSamples += static_cast<int>(pieces);
    if (!chunkSize && size > static_cast<int64_t>(sampleSizeMax)) {
      if (size > oversizedThreshold) st.oversized = true;
      DISPLAY_NOTE(3, "Sample file '%s' is too large, limiting to %d KB\n", names[n],
                   static_cast<int>(sampleSizeMax / 1024));
      st.totalSize += static_cast<int64_t>(sampleSizeMax);
    } else {
      st.totalSize += size;
    }
  }
  DISPLAY_NOTE(4, "Found training data %d files, %d KB, %d samples\n", nbFiles, static_cast<int>(st.totalSize / 1024),
               st.nbSamples);
  return st;
}

// The largest buffer below the request that can be allocated, probed in
// 8 MiB steps; the search ends at its lower bound instead of wrapping.
size_t find_training_memory(size_t required) {
  size_t size = (required / probeStep) * probeStep + 2 * probeStep;
  if (size > probeCap) size = probeCap;
  for (;;) {
    void *p = malloc(size);
    size = size > probeStep ? size - probeStep : 0;
    if (p) {
      free(p);
      break;
    }
    if (size == 0) break;
  }
  return size;
}

// Reads exactly n bytes unless the file ends first.  Returns whether it did.
bool read_piece(int fd, unsigned char *buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    int64_t r = plat::readFd(fd, buffer + got, n - got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// A sample file open for reading.
struct SampleFile {
  int fd;
  explicit SampleFile(const char *name) : fd(plat::openFile(name, plat::openRead, 0)) {}
  SampleFile(const SampleFile &) = delete;
  SampleFile &operator=(const SampleFile &) = delete;
  ~SampleFile() {
    if (fd >= 0) plat::closeFd(fd);
  }
};

// Loads samples in shuffled order until the buffer or the table is full,
// straight into the buffer.  Returns the number of samples; *loaded
// receives the bytes.
int load_samples(unsigned char *buffer, size_t capacity, size_t *sampleSizes, int nbSamplesMax, const char **names,
                 const std::vector<int64_t> &sizes, size_t chunkSize, size_t *loaded) {
  int nbFiles = static_cast<int>(sizes.size());
  size_t pos = 0;
  int nbSamples = 0;
  TIME_t lastShown = 0;
  bool shownOnce = false;
  for (int n = 0; n < nbFiles && nbSamples < nbSamplesMax; n++) {
    const char *name = names[n];
    int64_t size = sizes[static_cast<size_t>(n)];
    if (size <= 0) continue;
    SampleFile f(name);
    if (f.fd < 0) dibFatal(10, "zstd: dictBuilder: %s %s ", name, strerror(errno));
    if (DISPLAY_level() >= 4 || !shownOnce || TIME_spanMicro(lastShown) > refreshMicro) {
      DISPLAY_NOTE(2, "Loading %s...       \r", name);
      if (DISPLAY_level() >= 4) fflush(stderr);
      lastShown = TIME_now();
      shownOnce = true;
    }
    size_t remaining = static_cast<size_t>(size);
    size_t limit = chunkSize ? chunkSize : sampleSizeMax;
    size_t piece = remaining < limit ? remaining : limit;
    if (pos + piece > capacity) break;
    if (!read_piece(f.fd, buffer + pos, piece)) dibFatal(11, "Pb reading %s", name);
    sampleSizes[nbSamples++] = piece;
    pos += piece;
    remaining -= piece;
    while (chunkSize && remaining > 0 && nbSamples < nbSamplesMax) {
      piece = remaining < chunkSize ? remaining : chunkSize;
      if (pos + piece > capacity) break;
      if (!read_piece(f.fd, buffer + pos, piece)) dibFatal(11, "Pb reading %s", name);
      sampleSizes[nbSamples++] = piece;
      pos += piece;
      remaining -= piece;
    }
  }
  DISPLAY_NOTE(2, "\r%79s\r", "");
  DISPLAY_NOTE(4, "Loaded %d KB total training data, %d nb samples \n", static_cast<int>(pos / 1024), nbSamples);
  *loaded = pos;
  return nbSamples;
}

// The bytes after the samples that the legacy trainer may read.
void fill_guard_band(unsigned char *p) {
  uint32_t acc = 2654435761u;
  for (size_t i = 0; i < guardBand; i++) {
    acc *= 2246822519u;
    p[i] = static_cast<unsigned char>((acc >> 21) & 0xFF);
  }
}

// A dictionary that was not written whole must not be left behind for -D to
// pick up.  Only a regular file of that very name goes (not a device, a
// pipe or the target of a link).
void drop_partial(const char *fileName, bool regularOutput) {
  plat::FileStat st;
  if (regularOutput && plat::statLink(fileName, &st) == 0 && st.kind == plat::FileKind::regular) remove(fileName);
}

void save_dictionary(const char *fileName, const void *dict, size_t size) {
  // The standard-output marker (-c) stands for standard output, never for a
  // file of that name.
  const bool toStdout = strcmp(fileName, FIO_stdoutMarker) == 0;
  FILE *f = toStdout ? stdout : fopen(fileName, "wb");
  if (!f) dibFatal(3, "cannot open %s ", fileName);
  if (toStdout) plat::setBinaryMode(stdout);
  plat::FileStat st;
  bool regularOutput = !toStdout && plat::statStream(f, &st) == 0 && st.kind == plat::FileKind::regular;
  size_t written = fwrite(dict, 1, size, f);
  if (written != size) {
    if (!toStdout) fclose(f);
    drop_partial(fileName, regularOutput);
    dibFatal(4, "%s : write error", fileName);
  }
  if (toStdout ? fflush(stdout) != 0 : fclose(f) != 0) {
    drop_partial(fileName, regularOutput);
    dibFatal(5, "%s : flush error", fileName);
  }
}

struct Buffers {
  void *dict = nullptr;
  unsigned char *samples = nullptr;
  size_t *sizes = nullptr;
  Buffers() = default;
  Buffers(const Buffers &) = delete;
  Buffers &operator=(const Buffers &) = delete;
  ~Buffers() {
    free(dict);
    free(samples);
    free(sizes);
  }
};

}  // namespace

int DiB_trainFiles(const char *dictFileName, size_t maxDictSize, const char **fileNames, int nbFiles,
                   size_t chunkSize, ZDICT_legacy_params_t *legacyParams, ZDICT_cover_params_t *coverParams,
                   ZDICT_fastCover_params_t *fastCoverParams, int optimize, unsigned memLimit) {
  unsigned notification = legacyParams ? legacyParams->zParams.notificationLevel
                          : coverParams ? coverParams->zParams.notificationLevel
                                        : fastCoverParams->zParams.notificationLevel;
  DISPLAY_setLevel(static_cast<int>(notification));
  unsigned memoryCost = legacyParams ? 11 : (coverParams ? 9 : 1);

  Buffers buf;
  buf.dict = malloc(maxDictSize ? maxDictSize : 1);
  DISPLAY_NOTE(3, "Shuffling input files\n");
  shuffle_names(fileNames, nbFiles > 0 ? static_cast<unsigned>(nbFiles) : 0);
  SampleStats st = sample_stats(fileNames, nbFiles, chunkSize);

  size_t total = static_cast<size_t>(st.totalSize);
  size_t loadSize = find_training_memory(total * memoryCost) / memoryCost;
  if (loadSize > total) loadSize = total;
  if (loadSize > samplesMax) loadSize = samplesMax;
  if (memLimit) {
    DISPLAY_NOTE(2, "!  Warning : setting manual memory limit for dictionary training data at %u MB \n",
                 memLimit / (1u << 20));
    if (loadSize > memLimit) loadSize = memLimit;
  }
  buf.samples = static_cast<unsigned char *>(malloc(loadSize + guardBand));
  buf.sizes = static_cast<size_t *>(malloc((st.nbSamples ? st.nbSamples : 1) * sizeof(size_t)));
  if (!buf.dict || !buf.samples || (st.nbSamples && !buf.sizes)) dibFatal(12, "not enough memory for DiB_trainFiles");

  if (st.oversized) {
    DISPLAY_NOTE(2, "!  Warning : some sample(s) are very large \n");
    DISPLAY_NOTE(2, "!  Note that dictionary is only useful for small samples. \n");
    DISPLAY_NOTE(2, "!  As a consequence, only the first %u bytes of each sample are loaded \n",
                 static_cast<unsigned>(sampleSizeMax));
  }
  if (st.nbSamples < minSamples) {
    DISPLAY_NOTE(2, "!  Warning : nb of samples too low for proper processing !\n");
    DISPLAY_NOTE(2, "!  Please provide _one file per sample_.\n");
    DISPLAY_NOTE(2, "!  Alternatively, split file(s) into fixed-size samples, with --split=#\n");
    dibFatal(14, "nb of samples too low");
  }
  if (total < 8 * maxDictSize) {
    DISPLAY_NOTE(2, "!  Warning : data size of samples too small for target dictionary size \n");
    DISPLAY_NOTE(2, "!  Samples should be about 100x larger than target dictionary size \n");
  }
  if (loadSize < total)
    DISPLAY_NOTE(1, "Training samples set too large (%u MB); training on %u MB only...\n",
                 static_cast<unsigned>(total >> 20), static_cast<unsigned>(loadSize >> 20));

  size_t loaded = 0;
  int nbSamples = load_samples(buf.samples, loadSize, buf.sizes, st.nbSamples, fileNames, st.sizes, chunkSize, &loaded);
  unsigned nb = static_cast<unsigned>(nbSamples);

  size_t dictSize;
  if (legacyParams) {
    fill_guard_band(buf.samples + loaded);
    dictSize = ZDICT_trainFromBuffer_legacy(buf.dict, maxDictSize, buf.samples, buf.sizes, nb, *legacyParams);
    // an empty legacy result is no dictionary at all
    if (!ZDICT_isError(dictSize) && dictSize == 0) dictSize = static_cast<size_t>(-ZSTD_error_dictionaryCreation_failed);
  } else if (coverParams) {
    if (optimize) {
      dictSize = ZDICT_optimizeTrainFromBuffer_cover(buf.dict, maxDictSize, buf.samples, buf.sizes, nb, coverParams);
      if (!ZDICT_isError(dictSize))
        DISPLAY_NOTE(2, "k=%u\nd=%u\nsteps=%u\nsplit=%u\n", coverParams->k, coverParams->d, coverParams->steps,
                     static_cast<unsigned>(coverParams->splitPoint * 100));
    } else {
      dictSize = ZDICT_trainFromBuffer_cover(buf.dict, maxDictSize, buf.samples, buf.sizes, nb, *coverParams);
    }
  } else {
    if (optimize && fastCoverParams->f > fastCoverMaxF) {
      // the library's search does not bound f itself, and a larger one
      // sizes a table past any memory (or shifts past 64 bits)
      dictSize = static_cast<size_t>(-ZSTD_error_parameter_outOfBound);
    } else if (optimize) {
      dictSize = ZDICT_optimizeTrainFromBuffer_fastCover(buf.dict, maxDictSize, buf.samples, buf.sizes, nb,
                                                         fastCoverParams);
      if (!ZDICT_isError(dictSize))
        DISPLAY_NOTE(2, "k=%u\nd=%u\nf=%u\nsteps=%u\nsplit=%u\naccel=%u\n", fastCoverParams->k, fastCoverParams->d,
                     fastCoverParams->f, fastCoverParams->steps,
                     static_cast<unsigned>(fastCoverParams->splitPoint * 100), fastCoverParams->accel);
    } else {
      dictSize = ZDICT_trainFromBuffer_fastCover(buf.dict, maxDictSize, buf.samples, buf.sizes, nb, *fastCoverParams);
    }
  }
  if (ZDICT_isError(dictSize)) {
    DISPLAY_NOTE(1, "dictionary training failed : %s \n", ZDICT_getErrorName(dictSize));
    return 1;
  }
  DISPLAY_NOTE(2, "Save dictionary of size %u into file %s \n", static_cast<unsigned>(dictSize), dictFileName);
  save_dictionary(dictFileName, buf.dict, dictSize);
  return 0;
}
