// The library's own speed: XML_Parse of a document held in memory, with a
// fresh parser per run and no handlers, as the limit a front end can reach.
//   ferrow-speed FILE [MIN_SECONDS]
#include <expat.h>

#include <cstdio>
#include <cstdlib>

#include "speed.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: ferrow-speed FILE [MIN_SECONDS]\n");
    return 2;
  }
  double min_seconds = argc > 2 ? atof(argv[2]) : 1.0;
  std::vector<unsigned char> data = bench::readFile(argv[1]);
  bool ok = true;
  double t = bench::bestTime(
      [&] {
        XML_Parser p = XML_ParserCreate(nullptr);
        if (XML_Parse(p, reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()), 1) !=
            XML_STATUS_OK) {
          fprintf(stderr, "%s: %s\n", argv[1], XML_ErrorString(XML_GetErrorCode(p)));
          ok = false;
        }
        XML_ParserFree(p);
      },
      min_seconds);
  if (!ok) return 1;
  bench::report("parse", t, data.size());
  return 0;
}
