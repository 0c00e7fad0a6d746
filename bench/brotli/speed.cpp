// The library's own in-memory speed, best of several runs:
//   brotli-speed FILE QUALITY LGWIN [RUNS]
//     one-shot compression of a whole file: "compress-q<Q> <seconds> <bytes>"
//     (then checks that the stream decodes back to the file)
//   brotli-speed -d STREAM SIZE [RUNS]
//     one-shot decompression of a stream of SIZE decoded bytes:
//     "decompress <seconds> <bytes>"
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "speed.h"

namespace {

double best_of(int runs, const auto &fn) {
  double best = 1e300;
  for (int i = 0; i < runs; i++) best = std::min(best, bench::bestTime(fn, 0));
  return best;
}

void decompress(const std::vector<unsigned char> &packed, std::vector<unsigned char> *out) {
  size_t size = out->size();
  if (BrotliDecoderDecompress(packed.size(), packed.data(), &size, out->data()) != BROTLI_DECODER_RESULT_SUCCESS ||
      size != out->size()) {
    fprintf(stderr, "decompression failed\n");
    exit(1);
  }
}

int decompress_mode(int argc, char **argv) {
  const std::vector<unsigned char> packed = bench::readFile(argv[2]);
  std::vector<unsigned char> out(strtoull(argv[3], nullptr, 10));
  const int runs = argc > 4 ? atoi(argv[4]) : 3;
  bench::report("decompress", best_of(runs, [&] { decompress(packed, &out); }), out.size());
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 4 && strcmp(argv[1], "-d") == 0) return decompress_mode(argc, argv);
  if (argc < 4) {
    fprintf(stderr, "usage: brotli-speed FILE QUALITY LGWIN [RUNS] | brotli-speed -d STREAM SIZE [RUNS]\n");
    return 2;
  }
  const std::vector<unsigned char> data = bench::readFile(argv[1]);
  const int quality = atoi(argv[2]);
  const int lgwin = atoi(argv[3]);
  const int runs = argc > 4 ? atoi(argv[4]) : 3;
  std::vector<unsigned char> packed(BrotliEncoderMaxCompressedSize(data.size()));
  size_t packed_size = 0;
  const double best = best_of(runs, [&] {
    packed_size = packed.size();
    if (!BrotliEncoderCompress(quality, lgwin, BROTLI_MODE_GENERIC, data.size(), data.data(), &packed_size,
                               packed.data())) {
      fprintf(stderr, "compression failed\n");
      exit(1);
    }
  });
  packed.resize(packed_size);
  std::vector<unsigned char> back(data.size());
  decompress(packed, &back);
  if (back != data) {
    fprintf(stderr, "round trip differs\n");
    return 1;
  }
  char name[32];
  snprintf(name, sizeof name, "compress-q%d", quality);
  bench::report(name, best, data.size());
  return 0;
}
