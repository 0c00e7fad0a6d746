// The yardstick of ferrow's benchmark, one run per process as the tool runs:
// the library's parse of a file read into its own buffer (whole, or in blocks
// of SIZE bytes) with no handlers, then optionally the bytes of OUTPUT_COPY
// written to OUT in large pieces: the least a writer of that output can do.
// OUTPUT_COPY is mapped, its pages made present before the clock starts
// and unmapped once written (both reported as setup, not counted): a copy in
// the process's own memory would add as much again to what the machine must
// hold while the output is written, which the tool never does.
//   ferrow-speed [-r SIZE] FILE [OUTPUT_COPY OUT]
#include <expat.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "speed.h"

namespace {

[[noreturn]] void fail(const char *what) {
  perror(what);
  exit(2);
}

// Reads into the parser's buffer: the whole file at once, or block by block.
void parse(const char *path, long block) {
  int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) fail(path);
  XML_Parser p = XML_ParserCreate(nullptr);
  if (!p) fail("XML_ParserCreate");
  long want = block > 0 ? block : static_cast<long>(st.st_size);
  for (;;) {
    char *buf = static_cast<char *>(XML_GetBuffer(p, static_cast<int>(want > 0 ? want : 1)));
    if (!buf) fail("XML_GetBuffer");
    long got = 0;
    while (got < want) {
      ssize_t n = read(fd, buf + got, static_cast<size_t>(want - got));
      if (n < 0) fail(path);
      if (n == 0) break;
      got += n;
    }
    bool last = block <= 0 || got == 0;
    if (XML_ParseBuffer(p, static_cast<int>(got), last) != XML_STATUS_OK) {
      fprintf(stderr, "%s: %s\n", path, XML_ErrorString(XML_GetErrorCode(p)));
      exit(1);
    }
    if (last) break;
  }
  XML_ParserFree(p);
  close(fd);
}

struct Mapped {
  const unsigned char *data = nullptr;
  size_t size = 0;
};

Mapped map_whole(const char *path) {
  Mapped m;
  int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) fail(path);
  m.size = static_cast<size_t>(st.st_size);
  if (m.size) {
    void *p = mmap(nullptr, m.size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) fail(path);
    m.data = static_cast<const unsigned char *>(p);
  }
  close(fd);
  return m;
}

void write_all(const char *path, const Mapped &bytes) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail(path);
  constexpr size_t piece = 1 << 18;
  for (size_t at = 0; at < bytes.size;) {
    size_t n = bytes.size - at < piece ? bytes.size - at : piece;
    ssize_t w = write(fd, bytes.data + at, n);
    if (w <= 0) fail(path);
    at += static_cast<size_t>(w);
  }
  if (close(fd) != 0) fail(path);
}

}  // namespace

int main(int argc, char **argv) {
  long block = 0;
  int i = 1;
  if (argc > 2 && strcmp(argv[1], "-r") == 0) {
    block = atol(argv[2]);
    i = 3;
  }
  if (argc - i != 1 && argc - i != 3) {
    fprintf(stderr, "usage: ferrow-speed [-r SIZE] FILE [OUTPUT_COPY OUT]\n");
    return 2;
  }
  Mapped out;
  double setup = 0;
  if (argc - i == 3) {
    auto t0 = std::chrono::steady_clock::now();
    out = map_whole(argv[i + 1]);
    setup = bench::since(t0);
  }
  parse(argv[i], block);
  if (argc - i == 3) {
    write_all(argv[i + 2], out);
    auto t0 = std::chrono::steady_clock::now();
    if (out.size) munmap(const_cast<unsigned char *>(out.data), out.size);
    setup += bench::since(t0);
  }
  bench::reportSetup(setup);
  return 0;
}
