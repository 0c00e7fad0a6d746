// The yardstick of ferrow's benchmark, one run per process as the tool runs:
// the library's parse of a file read into its own buffer (whole, or in blocks
// of SIZE bytes) with no handlers, then optionally the bytes of OUTPUT_COPY
// written to OUT in large pieces: the least a writer of that output can do.
// OUTPUT_COPY is mapped, its pages made present before the clock starts
// and unmapped once written (both reported as setup, not counted): a copy in
// the process's own memory would add as much again to what the machine must
// hold while the output is written, which the tool never does.
// With -e, the parser has the handlers of an output type, each doing
// nothing: what the library itself spends on reporting those events.
//   ferrow-speed [-r SIZE] [-e canonical|copy|meta] FILE [OUTPUT_COPY OUT]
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

void XMLCALL no_start(void *, const XML_Char *, const XML_Char **) {}
void XMLCALL no_end(void *, const XML_Char *) {}
void XMLCALL no_chars(void *, const XML_Char *, int) {}
void XMLCALL no_pi(void *, const XML_Char *, const XML_Char *) {}
void XMLCALL no_comment(void *, const XML_Char *) {}
void XMLCALL no_cdata(void *) {}
void XMLCALL no_doctype(void *, const XML_Char *, const XML_Char *, const XML_Char *, int) {}
void XMLCALL no_entity(void *, const XML_Char *, int, const XML_Char *, int, const XML_Char *, const XML_Char *,
                       const XML_Char *, const XML_Char *) {}
void XMLCALL no_notation(void *, const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *) {}

// The handlers the tool sets for an output type, doing nothing.
void set_handlers(XML_Parser p, const char *events) {
  if (!events) return;
  if (strcmp(events, "copy") == 0) {
    XML_SetDefaultHandler(p, no_chars);
    return;
  }
  XML_SetElementHandler(p, no_start, no_end);
  XML_SetCharacterDataHandler(p, no_chars);
  XML_SetProcessingInstructionHandler(p, no_pi);
  if (strcmp(events, "meta") == 0) {
    XML_SetCommentHandler(p, no_comment);
    XML_SetCdataSectionHandler(p, no_cdata, no_cdata);
    XML_SetDoctypeDeclHandler(p, no_doctype, no_cdata);
    XML_SetEntityDeclHandler(p, no_entity);
    XML_SetNotationDeclHandler(p, no_notation);
  }
}

// Reads into the parser's buffer: the whole file at once, or block by block.
void parse(const char *path, long block, const char *events) {
  int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) fail(path);
  XML_Parser p = XML_ParserCreate(nullptr);
  if (!p) fail("XML_ParserCreate");
  set_handlers(p, events);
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
  const char *events = nullptr;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (strcmp(argv[i], "-r") == 0) block = atol(argv[i + 1]);
    else if (strcmp(argv[i], "-e") == 0) events = argv[i + 1];
    else break;
  }
  if (argc - i != 1 && argc - i != 3) {
    fprintf(stderr, "usage: ferrow-speed [-r SIZE] [-e canonical|copy|meta] FILE [OUTPUT_COPY OUT]\n");
    return 2;
  }
  Mapped out;
  double setup = 0;
  if (argc - i == 3) {
    auto t0 = std::chrono::steady_clock::now();
    out = map_whole(argv[i + 1]);
    setup = bench::since(t0);
  }
  parse(argv[i], block, events);
  if (argc - i == 3) {
    write_all(argv[i + 2], out);
    auto t0 = std::chrono::steady_clock::now();
    if (out.size) munmap(const_cast<unsigned char *>(out.data), out.size);
    setup += bench::since(t0);
  }
  bench::reportSetup(setup);
  return 0;
}
