// libzstd's in-memory speed on a file, with the parameters the zstd tool
// uses: content size and checksum in the header, the given level and
// workers.
//   zstd-speed FILE LEVEL WORKERS [SECONDS]
// prints "c<level>_T<workers>" (one call), "s<level>_T<workers>" (streaming),
// "d<level>_T<workers>" and "t<level>_T<workers>" lines: best times of warm
// runs in one process.
//   zstd-speed FILE LEVEL WORKERS fresh OUTPUT
// is one streaming compression as a fresh process of the tool does it: the
// file read in pieces as the library takes them, the frame written to OUTPUT
// through a plain buffered stream ("-" for standard output).
//   zstd-speed FRAMES 0 0 decode OUTPUT
// is one streaming decompression of the frames in FRAMES the same way,
// writing to OUTPUT as above, or nowhere for "none" (a test run).  These two
// are timed as whole processes by the caller, as the tool is; they print
// their own time from the context's creation on standard error.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "speed.h"

// One frame by streaming: the whole source presented at once, its size
// pledged, into an output piece of the streaming size that is reused.
static void streamOnce(ZSTD_CCtx *cctx, const std::vector<unsigned char> &src, int level, int workers,
                       std::vector<unsigned char> &piece) {
  ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_nbWorkers, workers);
  ZSTD_CCtx_setPledgedSrcSize(cctx, src.size());
  ZSTD_inBuffer in = {src.data(), src.size(), 0};
  size_t left = 1;
  while (left != 0) {
    ZSTD_outBuffer o = {piece.data(), piece.size(), 0};
    left = ZSTD_compressStream2(cctx, &o, &in, ZSTD_e_end);
    if (ZSTD_isError(left)) {
      fprintf(stderr, "%s\n", ZSTD_getErrorName(left));
      exit(1);
    }
  }
}

// Opens the output of a fresh run with a buffer of the tool's size, or
// nullptr for "none".
static FILE *openOutput(const char *output) {
  static char buffer[1 << 20];
  if (strcmp(output, "none") == 0) return nullptr;
  FILE *out = strcmp(output, "-") == 0 ? stdout : fopen(output, "wb");
  if (!out || setvbuf(out, buffer, _IOFBF, sizeof buffer) != 0) {
    perror(output);
    exit(1);
  }
  return out;
}

static void closeOutput(FILE *out, const char *output) {
  if (out && (out == stdout ? fflush(out) != 0 : fclose(out) != 0)) {
    perror(output);
    exit(1);
  }
}

// Reads the next piece of a file; exits on a read error.
static size_t readPiece(int fd, std::vector<unsigned char> &piece, const char *path) {
  size_t got = 0;
  while (got < piece.size()) {
    ssize_t n = read(fd, piece.data() + got, piece.size() - got);
    if (n < 0) {
      perror(path);
      exit(2);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

static int openInput(const char *path, unsigned long long *size) {
  int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    perror(path);
    exit(2);
  }
  *size = static_cast<unsigned long long>(st.st_size);
  return fd;
}

// The pieces read from the file: with workers the library copies its input
// into jobs of several MiB, so a large piece costs fewest calls; the
// fastest piece size measured.
constexpr size_t kReadPiece = 4 << 20;

static int decodeRun(const char *path, const char *output) {
  auto t0 = std::chrono::steady_clock::now();
  unsigned long long size = 0;
  int fd = openInput(path, &size);
  FILE *out = openOutput(output);
  ZSTD_DCtx *dctx = ZSTD_createDCtx();
  std::vector<unsigned char> piece(ZSTD_DStreamOutSize()), input(ZSTD_DStreamInSize());
  unsigned long long total = 0;
  for (size_t got; (got = readPiece(fd, input, path)) > 0;) {
    ZSTD_inBuffer in = {input.data(), got, 0};
    while (in.pos < in.size) {
      ZSTD_outBuffer o = {piece.data(), piece.size(), 0};
      size_t r = ZSTD_decompressStream(dctx, &o, &in);
      if (ZSTD_isError(r)) {
        fprintf(stderr, "%s\n", ZSTD_getErrorName(r));
        return 1;
      }
      if (out && fwrite(piece.data(), 1, o.pos, out) != o.pos) {
        perror(output);
        return 1;
      }
      total += o.pos;
    }
  }
  ZSTD_freeDCtx(dctx);
  closeOutput(out, output);
  close(fd);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  fprintf(stderr, "decode %.6f %llu\n", s, total);
  return 0;
}

static int freshRun(const char *path, int level, int workers, const char *output) {
  auto t0 = std::chrono::steady_clock::now();
  unsigned long long size = 0;
  int fd = openInput(path, &size);
  FILE *out = openOutput(output);
  ZSTD_CCtx *cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_nbWorkers, workers);
  ZSTD_CCtx_setPledgedSrcSize(cctx, size);
  std::vector<unsigned char> piece(ZSTD_CStreamOutSize()), input(kReadPiece);
  for (;;) {
    size_t got = readPiece(fd, input, path);
    ZSTD_EndDirective mode = got < input.size() ? ZSTD_e_end : ZSTD_e_continue;
    ZSTD_inBuffer in = {input.data(), got, 0};
    size_t left = 1;
    while (mode == ZSTD_e_end ? left != 0 : in.pos < in.size) {
      ZSTD_outBuffer o = {piece.data(), piece.size(), 0};
      left = ZSTD_compressStream2(cctx, &o, &in, mode);
      if (ZSTD_isError(left)) {
        fprintf(stderr, "%s\n", ZSTD_getErrorName(left));
        exit(1);
      }
      if (out && fwrite(piece.data(), 1, o.pos, out) != o.pos) {
        perror("write");
        exit(1);
      }
    }
    if (mode == ZSTD_e_end) break;
  }
  ZSTD_freeCCtx(cctx);
  closeOutput(out, output);
  close(fd);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  fprintf(stderr, "f%d_T%d %.6f %llu\n", level, workers, s, size);
  return 0;
}

// The whole file in one block of its size.  Growing a buffer instead frees
// large blocks, which makes the C library's allocator keep later blocks of
// several MiB in its heap: the compressor's buffers would then cost less
// here than in a fresh process of the tool.
static std::vector<unsigned char> loadExactly(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f || fseek(f, 0, SEEK_END) != 0) {
    perror(path);
    exit(2);
  }
  long size = ftell(f);
  rewind(f);
  std::vector<unsigned char> data(size > 0 ? static_cast<size_t>(size) : 0);
  if (size < 0 || fread(data.data(), 1, data.size(), f) != data.size()) {
    perror(path);
    exit(2);
  }
  fclose(f);
  return data;
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: zstd-speed FILE LEVEL WORKERS [SECONDS]\n");
    return 2;
  }
  int level = atoi(argv[2]);
  int workers = atoi(argv[3]);
  if (argc > 5 && strcmp(argv[4], "fresh") == 0) return freshRun(argv[1], level, workers, argv[5]);
  if (argc > 5 && strcmp(argv[4], "decode") == 0) return decodeRun(argv[1], argv[5]);
  std::vector<unsigned char> src = loadExactly(argv[1]);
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
  std::string tag = std::to_string(level) + "_T" + std::to_string(workers);
  bench::report(("c" + tag).c_str(), c, src.size());
  // Streaming, as the tool compresses.
  std::vector<unsigned char> piece(ZSTD_CStreamOutSize());
  double st = bench::bestTime([&] { streamOnce(cctx, src, level, workers, piece); }, minSeconds);
  bench::report(("s" + tag).c_str(), st, src.size());
  ZSTD_freeCCtx(cctx);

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
