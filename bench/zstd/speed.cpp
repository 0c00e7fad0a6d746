// libzstd's in-memory speed on a file, with the parameters the zstd tool
// uses: content size and checksum in the header, the given level and
// workers.  Usage: zstd-speed FILE LEVEL WORKERS [SECONDS]
// Prints "c<level>_T<workers>", "d<level>_T<workers>" and "t<level>_T<workers>" lines.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <cstdlib>
#include <string>

#include "speed.h"

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: zstd-speed FILE LEVEL WORKERS [SECONDS]\n");
    return 2;
  }
  std::vector<unsigned char> src = bench::readFile(argv[1]);
  int level = atoi(argv[2]);
  int workers = atoi(argv[3]);
  double minSeconds = argc > 4 ? atof(argv[4]) : 1.0;
  std::vector<unsigned char> dst(ZSTD_compressBound(src.size()));
  ZSTD_CCtx *cctx = ZSTD_createCCtx();
  size_t csize = 0;
  double c = bench::bestTime(
      [&] {
        ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_nbWorkers, workers);
        csize = ZSTD_compress2(cctx, dst.data(), dst.size(), src.data(), src.size());
        if (ZSTD_isError(csize)) {
          fprintf(stderr, "%s\n", ZSTD_getErrorName(csize));
          exit(1);
        }
      },
      minSeconds);
  ZSTD_freeCCtx(cctx);
  std::string tag = std::to_string(level) + "_T" + std::to_string(workers);
  bench::report(("c" + tag).c_str(), c, src.size());

  // Decoding into a buffer the size of the output, as one call: the
  // library's best case, with checksum verification.
  std::vector<unsigned char> back(src.size());
  ZSTD_DCtx *dctx = ZSTD_createDCtx();
  double d = bench::bestTime(
      [&] {
        size_t n = ZSTD_decompressDCtx(dctx, back.data(), back.size(), dst.data(), csize);
        if (n != src.size()) exit(1);
      },
      minSeconds);
  bench::report(("d" + tag).c_str(), d, src.size());
  // Streaming into a window-sized buffer that is reused: what a test run
  // (decode and discard) costs inside the library.
  std::vector<unsigned char> out(ZSTD_DStreamOutSize());
  double t = bench::bestTime(
      [&] {
        ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);
        ZSTD_inBuffer in = {dst.data(), csize, 0};
        size_t r = 1;
        while (r != 0) {
          ZSTD_outBuffer o = {out.data(), out.size(), 0};
          r = ZSTD_decompressStream(dctx, &o, &in);
          if (ZSTD_isError(r)) exit(1);
        }
      },
      minSeconds);
  bench::report(("t" + tag).c_str(), t, src.size());
  ZSTD_freeDCtx(dctx);
  return 0;
}
