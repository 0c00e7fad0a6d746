// ambrel: queries and edits of XML and SGML catalogs, and the catalog shell.
#include <cstdio>
#include <cstdlib>

#include "ambrel.h"
#include "console.h"
#include "env.h"
#include "libxml.h"
#include "operations.h"
#include "options.h"
#include "shell.h"
#include "values.h"

using namespace ambrel;

namespace {

// Reports a scan problem; returns the exit status.
int reportScan(const Settings *s, ScanCode code, const char *bad) {
  switch (code) {
    case scanOk: return statusOk;
    case scanUnknownOption: fprintf(stderr, "Unknown option %s\n", bad); break;
    case scanMissingValues: fprintf(stderr, "Missing arguments for option\n"); break;
    case scanNoEntry: fprintf(stderr, "No catalog entry specified to remove from\n"); break;
  }
  printUsage(s);
  return statusUsage;
}

// The library's default catalog, unless the environment names others.
void setDefaultCatalog() {
  // Only an unset variable gets the default; one set to an empty string is left alone. This has to
  // happen before the first catalog call, because libxml2 reads the variable when it initializes
  // its catalogs.
  if (!getenv("XML_CATALOG_FILES")) plat::setEnvironment("XML_CATALOG_FILES", plat::defaultXmlCatalog);
}

// Flushes standard output; a failed write turns success into a failure.
int finish(int status) {
  xmlCleanupParser();
  // ferror also catches a write that failed earlier, when nothing is left for fflush to report.
  bool failed = fflush(stdout) != 0 || ferror(stdout);
  if (fclose(stdout) != 0) failed = true;
  if (failed) {
    fprintf(stderr, "could not write to standard output\n");
    // A status that already tells of a failure is kept.
    if (status == statusOk) status = statusSave;
  }
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  plat::guardStandardStreams();
  plat::setBinaryMode(stdin);
  plat::setBinaryMode(stdout);
  plat::setBinaryMode(stderr);
  Settings s;
  initSettings(&s, argc > 0 ? argv[0] : nullptr);
  if (argc < 2) {
    printUsage(&s);
    return finish(statusUsage);
  }
  LIBXML_TEST_VERSION
  setDefaultCatalog();

  const char *bad = nullptr;
  int catalogIndex = argc;
  ScanCode code = parseOptions(&s, argc, argv, &bad);
  if (code == scanOk) code = findCatalogWord(&s, argc, argv, &catalogIndex);
  // This walk also covers edits after the catalog word, so a missing value at the end stops the
  // run before an earlier edit is saved.
  if (code == scanOk && (s.addCount || s.delCount)) code = checkEdits(&s, argc, argv);
  if (code != scanOk) return finish(reportScan(&s, code, bad));

  bool edits = s.addCount || s.delCount || s.create || s.convert;
  // With --sgml each edit names its own file and makes this check itself.
  if (edits && !s.sgml && catalogIndex < argc && refuseToEdit(&s, argv[catalogIndex])) return finish(s.status);
  if (catalogIndex < argc) loadCatalogWord(&s, argv[catalogIndex]);
  if (s.convert && convertCatalog(&s) != 0) return finish(s.status);

  // Edits win over the shell: --shell with --add opens no prompt, yet still sets noout.
  if (s.addCount || s.delCount)
    applyEdits(&s, argc, argv);
  else if (s.shell)
    catalogShell(&s);
  else
    runQueries(&s, argc, argv, catalogIndex + 1);

  // After a shell, only --create or --convert makes this save the session's changes.
  finalWrite(&s);
  return finish(s.status);
}
