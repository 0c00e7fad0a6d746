// libxml2 in tree mode as a fresh process does it, the yardstick of the
// tool's --noout and save: read a file with the tool's parse options, save
// it when an output is named, free the tree.
//   quelder-tree-speed FILE [OUTPUT]
// Prints "tree <seconds> <bytes>" on standard error: the time from the
// first library call to the free, as the tool spends it.
#include <chrono>
#include <cstdio>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: quelder-tree-speed FILE [OUTPUT]\n");
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  xmlDoc *doc = xmlReadFile(argv[1], nullptr, XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
  if (doc == nullptr) {
    fprintf(stderr, "parse failed\n");
    return 1;
  }
  if (argc == 3) {
    xmlSaveCtxt *save = xmlSaveToFilename(argv[2], nullptr, 0);
    if (save == nullptr || xmlSaveDoc(save, doc) < 0 || xmlSaveFinish(save) != XML_ERR_OK) {
      fprintf(stderr, "save failed\n");
      return 1;
    }
  }
  xmlFreeDoc(doc);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  fprintf(stderr, "tree %.6f 0\n", s);
  return 0;
}
