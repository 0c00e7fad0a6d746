// The library's in-memory speed on the data the tool's benchmark and
// trainer use, measured the way those modes measure:
//   zstd-bench-speed levels FILE FIRST LAST SECONDS
//     "c<level> <seconds> <bytes>" and "d<level> <seconds> <bytes>": time
//     of one whole-buffer compression / decompression, from the best of
//     passes of about one second each (the benchmark mode's own shape:
//     a best single run would flatter the library on a busy machine).
//   zstd-bench-speed train LISTFILE DICT K D
//     the trainer's whole work, as one fresh process: the sample files
//     named in LISTFILE read in the tool's shuffled order, one fast cover
//     training with the settings of --train-fastcover=k=K,d=D (0 for
//     both: the library searches) on one thread, the dictionary written
//     to DICT.
#define ZSTD_STATIC_LINKING_ONLY
#define ZDICT_STATIC_LINKING_ONLY
#include <zdict.h>
#include <zstd.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "speed.h"

namespace {

// Seconds per call of fn: repetitions are grouped into passes of about a
// second, and the best pass counts.
template <class Fn>
double perCall(Fn fn, double seconds) {
  double one = bench::bestTime(fn, 0.0);
  int reps = one >= 1.0 ? 1 : static_cast<int>(1.0 / one) + 1;
  double pass = bench::bestTime(
      [&] {
        for (int i = 0; i < reps; i++) fn();
      },
      seconds);
  return pass / reps;
}

int levels(const char *path, int first, int last, double seconds) {
  std::vector<unsigned char> src = bench::readFile(path);
  std::vector<unsigned char> dst(ZSTD_compressBound(src.size()));
  std::vector<unsigned char> back(src.size());
  ZSTD_CCtx *cctx = ZSTD_createCCtx();
  ZSTD_DCtx *dctx = ZSTD_createDCtx();
  for (int level = first; level <= last; level++) {
    size_t csize = 0;
    double c = perCall(
        [&] {
          ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
          ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
          csize = ZSTD_compress2(cctx, dst.data(), dst.size(), src.data(), src.size());
        },
        seconds);
    if (ZSTD_isError(csize)) return 1;
    double d = perCall(
        [&] {
          ZSTD_DCtx_reset(dctx, ZSTD_reset_session_and_parameters);
          ZSTD_decompressDCtx(dctx, back.data(), back.size(), dst.data(), csize);
        },
        seconds);
    char cname[16], dname[16];
    snprintf(cname, sizeof cname, "c%d", level);
    snprintf(dname, sizeof dname, "d%d", level);
    bench::report(cname, c, src.size());
    bench::report(dname, d, src.size());
  }
  ZSTD_freeCCtx(cctx);
  ZSTD_freeDCtx(dctx);
  return 0;
}

// The tool's fixed shuffle of the sample names (seeded by the frame magic).
void shuffle(std::vector<std::string> *names) {
  uint32_t s = 0xFD2FB528u;
  for (size_t i = names->size(); i-- > 1;) {
    s = (s * 2654435761u) ^ 2246822519u;
    s = (s << 13) | (s >> 19);
    std::swap((*names)[i], (*names)[(s >> 5) % (i + 1)]);
  }
}

int train(const char *listPath, const char *dictPath, unsigned k, unsigned d) {
  std::ifstream list(listPath);
  std::string line;
  std::vector<std::string> names;
  while (std::getline(list, line)) names.push_back(line);
  shuffle(&names);
  // each file read straight to the end of the samples: open, read to the
  // end of the file, close; room for samples of 1 KiB, grown if need be
  std::vector<unsigned char> samples(names.size() * 1024 + (1 << 16));
  std::vector<size_t> sizes;
  size_t used = 0;
  for (const std::string &name : names) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      perror(name.c_str());
      return 1;
    }
    size_t start = used;
    for (;;) {
      if (samples.size() - used < (1 << 16)) samples.resize(samples.size() * 2);
      ssize_t n = read(fd, samples.data() + used, samples.size() - used);
      if (n < 0) {
        perror(name.c_str());
        close(fd);
        return 1;
      }
      if (n == 0) break;
      used += static_cast<size_t>(n);
    }
    close(fd);
    sizes.push_back(used - start);
  }
  std::vector<unsigned char> dict(112640);
  ZDICT_fastCover_params_t p;
  memset(&p, 0, sizeof p);
  p.k = k;
  p.d = d;
  p.nbThreads = 1;
  p.zParams.compressionLevel = 3;
  unsigned count = static_cast<unsigned>(sizes.size());
  size_t r = k && d ? ZDICT_trainFromBuffer_fastCover(dict.data(), dict.size(), samples.data(), sizes.data(), count, p)
                    : ZDICT_optimizeTrainFromBuffer_fastCover(dict.data(), dict.size(), samples.data(), sizes.data(),
                                                              count, &p);
  if (ZDICT_isError(r)) return 1;
  FILE *f = fopen(dictPath, "wb");
  if (!f) return 1;
  bool ok = fwrite(dict.data(), 1, r, f) == r;
  return fclose(f) == 0 && ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 6 && strcmp(argv[1], "levels") == 0) return levels(argv[2], atoi(argv[3]), atoi(argv[4]), atof(argv[5]));
  if (argc == 6 && strcmp(argv[1], "train") == 0)
    return train(argv[2], argv[3], static_cast<unsigned>(atoi(argv[4])), static_cast<unsigned>(atoi(argv[5])));
  fprintf(stderr, "usage: zstd-bench-speed levels FILE FIRST LAST SECONDS | train LISTFILE DICT K D\n");
  return 2;
}
