// The yardstick of brotli's benchmark, one run per process as the tool runs:
// the library's streaming coder between files, with the tool's parameters
// (quality, window, the input size as hint), 512 KiB reads and writes.
//   brotli-speed -q QUALITY -w LGWIN IN OUT   compress IN into the file OUT
//   brotli-speed -d IN                        decompress IN to standard output
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Size of each input and output buffer; read_some reads up to this many bytes, so a buffer passed
// to it must hold at least that.
constexpr size_t kBlock = 524288;

[[noreturn]] void fail(const char *what) {
  fprintf(stderr, "brotli-speed: %s failed\n", what);
  exit(2);
}

// A short read is returned as it is, and 0 means end of file, since errors never return.
size_t read_some(int fd, uint8_t *buf) {
  ssize_t n = read(fd, buf, kBlock);
  if (n < 0) fail("read");
  return static_cast<size_t>(n);
}

// Loops because write may take only part of the data; with n at 0 it does nothing, so callers may
// pass an empty block.
void write_all(int fd, const uint8_t *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) fail("write");
    p += w;
    n -= static_cast<size_t>(w);
  }
}

int compress(int quality, int lgwin, const char *in_path, const char *out_path) {
  int in = open(in_path, O_RDONLY);
  int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  struct stat st;
  if (in < 0 || out < 0 || fstat(in, &st) != 0) fail("open");
  BrotliEncoderState *enc = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  if (!enc) fail("BrotliEncoderCreateInstance");
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_QUALITY, static_cast<uint32_t>(quality));
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_LGWIN, static_cast<uint32_t>(lgwin));
  // Capped at 1 GiB before the cast to 32 bits, which would turn a 5 GiB size into 1 GiB and a 4
  // GiB size into 0.
  uint64_t hint = static_cast<uint64_t>(st.st_size) < (1u << 30) ? static_cast<uint64_t>(st.st_size) : 1u << 30;
  BrotliEncoderSetParameter(enc, BROTLI_PARAM_SIZE_HINT, static_cast<uint32_t>(hint));
  std::vector<uint8_t> ibuf(kBlock), obuf(kBlock);
  size_t avail_in = 0;
  const uint8_t *next_in = ibuf.data();
  bool eof = false;
  for (;;) {
    // Refill only once the encoder has used up the block, as the read overwrites ibuf from its
    // start.
    if (avail_in == 0 && !eof) {
      avail_in = read_some(in, ibuf.data());
      next_in = ibuf.data();
      eof = avail_in == 0;
    }
    size_t avail_out = kBlock;
    uint8_t *next_out = obuf.data();
    // The call moves next_in and lowers avail_in, so input left over goes into the next pass.
    // After end of file FINISH is repeated until the encoder has handed over its last output,
    // which may take several blocks.
    if (!BrotliEncoderCompressStream(enc, eof ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS, &avail_in,
                                     &next_in, &avail_out, &next_out, nullptr))
      fail("compression");
    write_all(out, obuf.data(), kBlock - avail_out);
    if (BrotliEncoderIsFinished(enc)) break;
  }
  BrotliEncoderDestroyInstance(enc);
  // Checked because a delayed write error may only show up at close.
  if (close(out) != 0) fail("close");
  close(in);
  return 0;
}

int decompress(const char *in_path) {
  int in = open(in_path, O_RDONLY);
  if (in < 0) fail("open");
  BrotliDecoderState *dec = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!dec) fail("BrotliDecoderCreateInstance");
  std::vector<uint8_t> ibuf(kBlock), obuf(kBlock);
  size_t avail_in = 0;
  const uint8_t *next_in = ibuf.data();
  // This starting value makes the first pass read a block.
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  while (r != BROTLI_DECODER_RESULT_SUCCESS) {
    // When the decoder stopped for lack of output room, no read is done: next_in and avail_in
    // still describe unused input.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      avail_in = read_some(in, ibuf.data());
      next_in = ibuf.data();
      // Input that ends before the decoder reports success is an error, and so is an empty file.
      if (avail_in == 0) fail("decompression (truncated)");
    }
    size_t avail_out = kBlock;
    uint8_t *next_out = obuf.data();
    r = BrotliDecoderDecompressStream(dec, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    if (r == BROTLI_DECODER_RESULT_ERROR) fail("decompression");
    write_all(1, obuf.data(), kBlock - avail_out);
  }
  BrotliDecoderDestroyInstance(dec);
  close(in);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 7 && strcmp(argv[1], "-q") == 0 && strcmp(argv[3], "-w") == 0)
    return compress(atoi(argv[2]), atoi(argv[4]), argv[5], argv[6]);
  if (argc == 3 && strcmp(argv[1], "-d") == 0) return decompress(argv[2]);
  fprintf(stderr, "usage: brotli-speed -q QUALITY -w LGWIN IN OUT | brotli-speed -d IN\n");
  return 2;
}
