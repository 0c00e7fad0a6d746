// The library's own in-memory speed: one-shot compression and decompression
// of a whole file at a given quality and window, best of several runs.
//   brotli-speed FILE QUALITY LGWIN [RUNS]
// Prints "compress-q<Q> <seconds> <bytes>" and "decompress-q<Q> <seconds> <bytes>".
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "speed.h"

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: brotli-speed FILE QUALITY LGWIN [RUNS]\n");
    return 2;
  }
  const std::vector<unsigned char> data = bench::readFile(argv[1]);
  const int quality = atoi(argv[2]);
  const int lgwin = atoi(argv[3]);
  const int runs = argc > 4 ? atoi(argv[4]) : 3;
  std::vector<unsigned char> packed(BrotliEncoderMaxCompressedSize(data.size()));
  size_t packed_size = 0;
  double best = 1e300;
  for (int i = 0; i < runs; i++) {
    best = std::min(best, bench::bestTime([&] {
      packed_size = packed.size();
      if (!BrotliEncoderCompress(quality, lgwin, BROTLI_MODE_GENERIC, data.size(), data.data(), &packed_size,
                                 packed.data())) {
        fprintf(stderr, "compression failed\n");
        exit(1);
      }
    }, 0));
  }
  char name[32];
  snprintf(name, sizeof name, "compress-q%d", quality);
  bench::report(name, best, data.size());
  std::vector<unsigned char> unpacked(data.size());
  best = 1e300;
  for (int i = 0; i < runs; i++) {
    best = std::min(best, bench::bestTime([&] {
      size_t size = unpacked.size();
      if (BrotliDecoderDecompress(packed_size, packed.data(), &size, unpacked.data()) !=
              BROTLI_DECODER_RESULT_SUCCESS ||
          size != data.size()) {
        fprintf(stderr, "decompression failed\n");
        exit(1);
      }
    }, 0));
  }
  if (memcmp(unpacked.data(), data.data(), data.size()) != 0) {
    fprintf(stderr, "round trip differs\n");
    return 1;
  }
  snprintf(name, sizeof name, "decompress-q%d", quality);
  bench::report(name, best, data.size());
  return 0;
}
