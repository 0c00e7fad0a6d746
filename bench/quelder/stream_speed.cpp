// The library's own streaming speed: the text reader run over a document
// held in memory, with the parser options quelder uses by default, so the
// figure leaves out only what the tool adds (reading the file through zlib).
//   quelder_stream_speed FILE
#include <cstdio>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include "speed.h"

// Reads every node of the document once. Returns 0 at the end of the
// document, -1 after an error.
static int readAll(const std::vector<unsigned char> &data) {
  xmlTextReaderPtr reader =
      xmlReaderForMemory(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()),
                         "mem.xml", nullptr, XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
  if (!reader) return -1;
  int ret;
  while ((ret = xmlTextReaderRead(reader)) == 1) {
  }
  xmlFreeTextReader(reader);
  return ret;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> data = bench::readFile(argv[1]);
  if (readAll(data) != 0) {
    fprintf(stderr, "%s: the reader failed\n", argv[1]);
    return 1;
  }
  double t = bench::bestTime([&] { readAll(data); }, 3.0);
  bench::report("stream_reader", t, data.size());
  xmlCleanupParser();
  return 0;
}
