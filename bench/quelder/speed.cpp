// libxml2's own in-memory speed on the benchmark data: parse, parse and
// serialise, gunzip and parse, and the parse of many small documents.
//   quelder-speed BIG.xml BIG.xml.gz SMALLDIR COUNT
#include <cstring>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <zlib.h>

#include "speed.h"

namespace {

constexpr int options = XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;

xmlDoc *parse(const std::vector<unsigned char> &data) {
  xmlDoc *doc = xmlReadMemory(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()),
                              "bench.xml", nullptr, options);
  if (doc == nullptr) {
    fprintf(stderr, "parse failed\n");
    exit(2);
  }
  return doc;
}

std::vector<unsigned char> gunzip(const std::vector<unsigned char> &gz) {
  std::vector<unsigned char> out;
  z_stream z{};
  inflateInit2(&z, 16 + MAX_WBITS);
  z.next_in = const_cast<unsigned char *>(gz.data());
  z.avail_in = static_cast<unsigned>(gz.size());
  unsigned char buf[1 << 16];
  int r;
  do {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
  } while (r == Z_OK);
  inflateEnd(&z);
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: quelder-speed BIG.xml BIG.xml.gz SMALLDIR COUNT\n");
    return 2;
  }
  std::vector<unsigned char> big = bench::readFile(argv[1]);
  std::vector<unsigned char> gz = bench::readFile(argv[2]);
  // the first parse in a fresh process also pays for first-touch memory,
  // as every run of the tool does; the best of many reuses freed pages
  double t = bench::bestTime([&] { xmlFreeDoc(parse(big)); }, 0.0);
  bench::report("parse_first", t, big.size());
  t = bench::bestTime([&] { xmlFreeDoc(parse(big)); }, 3.0);
  bench::report("parse", t, big.size());
  // the save alone, on one tree, so that the parse's noise is not counted twice
  double parseBest = t;
  xmlDoc *tree = parse(big);
  t = bench::bestTime([&] {
    xmlBuffer *buf = xmlBufferCreate();
    xmlSaveCtxt *save = xmlSaveToBuffer(buf, nullptr, 0);
    if (xmlSaveDoc(save, tree) < 0 || xmlSaveClose(save) < 0 || xmlBufferLength(buf) <= 0) {
      fprintf(stderr, "save failed\n");
      exit(2);
    }
    xmlBufferFree(buf);
  }, 3.0);
  xmlFreeDoc(tree);
  t += parseBest;
  bench::report("parse_save", t, big.size());
  t = bench::bestTime([&] { xmlFreeDoc(parse(gunzip(gz))); }, 3.0);
  bench::report("gunzip_parse", t, big.size());

  int count = atoi(argv[4]);
  std::vector<std::vector<unsigned char>> small;
  unsigned long long total = 0;
  for (int i = 0; i < count; i++) {
    std::string name = std::string(argv[3]) + "/f" + std::to_string(i) + ".xml";
    small.push_back(bench::readFile(name.c_str()));
    total += small.back().size();
  }
  t = bench::bestTime([&] {
    for (const auto &d : small) xmlFreeDoc(parse(d));
  }, 1.0);
  bench::report("small_parse", t, total);
  xmlCleanupParser();
  return 0;
}
