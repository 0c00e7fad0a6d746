// The yardstick of stream mode, one run per process as the tool runs: the
// library's text reader over the file through read(2) callbacks (the tool's
// own xmlReaderForIO shape, without zlib), every node read once, with the
// options quelder uses by default.
//   quelder_stream_speed FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

namespace {

int readFd(void *context, char *buffer, int length) {
  return static_cast<int>(read(*static_cast<int *>(context), buffer, static_cast<size_t>(length)));
}

int closeFd(void *context) { return close(*static_cast<int *>(context)); }

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
    return 2;
  }
  xmlTextReaderPtr reader =
      xmlReaderForIO(readFd, closeFd, &fd, argv[1], nullptr, XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
  if (!reader) return 2;
  int ret;
  while ((ret = xmlTextReaderRead(reader)) == 1) {
  }
  xmlFreeTextReader(reader);
  if (ret != 0) {
    fprintf(stderr, "%s: the reader failed\n", argv[1]);
    return 1;
  }
  return 0;
}
