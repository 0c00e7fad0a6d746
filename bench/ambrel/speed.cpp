// The catalog module doing one run of the tool's work, as a fresh process:
//   ambrel-speed lookup CATALOG SYSTEM-ID
//     load the catalog, resolve one system identifier and print the result
//     on its own line;
//   ambrel-speed add CATALOG OUT (TYPE ORIG REPLACE)...
//     load it, add each entry to it and write the catalog to OUT.
// Both free everything before they exit, as the tool does.
#include <cstdio>
#include <cstring>

#define XML_DEPRECATED
#include <libxml/catalog.h>
#include <libxml/parser.h>

static const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

static int lookup(const char *path, const char *id) {
  if (xmlLoadCatalog(path) != 0) {
    fprintf(stderr, "cannot load %s\n", path);
    return 2;
  }
  // the module reads the file on the first resolution
  xmlChar *r = xmlCatalogResolveSystem(X(id));
  if (!r) {
    fprintf(stderr, "no entry for %s\n", id);
    return 3;
  }
  int rc = printf("%s\n", reinterpret_cast<const char *>(r)) < 0 ? 4 : 0;
  xmlFree(r);
  return rc;
}

static int add(const char *path, const char *out, int count, char **entries) {
  if (xmlLoadCatalog(path) != 0) {
    fprintf(stderr, "cannot load %s\n", path);
    return 2;
  }
  for (int i = 0; i + 2 < count; i += 3)
    if (xmlCatalogAdd(X(entries[i]), X(entries[i + 1]), X(entries[i + 2])) != 0) {
      fprintf(stderr, "cannot add %s\n", entries[i + 1]);
      return 3;
    }
  FILE *f = fopen(out, "wb");
  if (!f) {
    perror(out);
    return 4;
  }
  xmlCatalogDump(f);
  bool failed = fflush(f) != 0 || ferror(f);
  if (fclose(f) != 0 || failed) {
    fprintf(stderr, "cannot write %s\n", out);
    return 4;
  }
  return 0;
}

int main(int argc, char **argv) {
  int rc;
  xmlCheckVersion(LIBXML_VERSION);
  if (argc == 4 && strcmp(argv[1], "lookup") == 0) {
    rc = lookup(argv[2], argv[3]);
  } else if (argc >= 4 && (argc - 4) % 3 == 0 && strcmp(argv[1], "add") == 0) {
    rc = add(argv[2], argv[3], argc - 4, argv + 4);
  } else {
    fprintf(stderr, "usage: ambrel-speed lookup CATALOG SYSTEM-ID | add CATALOG OUT (TYPE ORIG REPLACE)...\n");
    return 2;
  }
  xmlCatalogCleanup();
  xmlCleanupParser();
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "cannot write to standard output\n");
    return 4;
  }
  return rc;
}
