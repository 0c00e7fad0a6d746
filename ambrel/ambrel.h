// The catalog tool: its exit statuses and the settings record every file
// shares.  Each file's functions are declared in the header of its name.
#pragma once
#include <cstddef>
#include <cstdio>

namespace ambrel {

// Exit statuses.
enum Status {
  statusOk = 0,
  statusUsage = 1,      // usage problems and failed removals
  statusSave = 2,       // a catalog could not be saved or read back safely
  statusAdd = 3,        // an XML add failed
  statusNoEntry = 4,    // an identifier had no catalog entry
};

struct Settings {
  int verbose;
  int noout;
  int shell;
  int sgml;
  int create;
  int convert;
  int noSuperUpdate;
  int addCount;
  int delCount;
  const char *catalogFile;  // none until a catalog file argument is loaded
  // Set when the catalog file exists but does not load as a catalog: it is
  // then never written over.
  int catalogUnreadable;
  int catalogSgml;  // the catalog file was read as an SGML catalog
  int status;
  const char *programName;
};

}  // namespace ambrel
