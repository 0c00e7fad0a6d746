// The catalog module's own speed on the benchmark's catalog, in one process:
//   ambrel-speed CATALOG SYSTEM-ID ADDS-FILE OUT
// "lookup": load the catalog and resolve one system identifier;
// "add": load it, apply the additions listed in ADDS-FILE (type, original,
// replacement per line, tab-separated) and write the catalog to OUT.
#include <string>
#include <vector>

#include "speed.h"

#define XML_DEPRECATED
#include <libxml/catalog.h>
#include <libxml/parser.h>

static const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

static void loadCatalog(const char *path) {
  if (xmlLoadCatalog(path) != 0) {
    fprintf(stderr, "cannot load %s\n", path);
    exit(2);
  }
  xmlFree(xmlCatalogResolvePublic(X("")));
}

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: ambrel-speed CATALOG SYSTEM-ID ADDS-FILE OUT\n");
    return 2;
  }
  xmlCheckVersion(LIBXML_VERSION);
  const char *path = argv[1];
  unsigned long long size = bench::readFile(path).size();

  // one run takes seconds (the module parses large catalogs slowly): several
  // runs for a best time that noise does not decide
  double lookup = bench::bestTime([&] {
    loadCatalog(path);
    xmlChar *r = xmlCatalogResolveSystem(X(argv[2]));
    if (!r) exit(3);
    xmlFree(r);
    xmlCatalogCleanup();
  }, 10.0);
  bench::report("lookup", lookup, size);

  std::vector<std::string> fields;
  std::string text;
  for (unsigned char c : bench::readFile(argv[3])) text.push_back(static_cast<char>(c));
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); i++) {
    if (i == text.size() || text[i] == '\t' || text[i] == '\n') {
      if (i > start || (i < text.size() && text[i] == '\t')) fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  double add = bench::bestTime([&] {
    loadCatalog(path);
    for (size_t i = 0; i + 2 < fields.size(); i += 3)
      if (xmlCatalogAdd(X(fields[i].c_str()), X(fields[i + 1].c_str()), X(fields[i + 2].c_str())) != 0) exit(4);
    FILE *out = fopen(argv[4], "wb");
    if (!out) exit(5);
    xmlCatalogDump(out);
    if (fclose(out) != 0) exit(5);
    xmlCatalogCleanup();
  }, 10.0);
  bench::report("add", add, size);
  xmlCleanupParser();
  return 0;
}
