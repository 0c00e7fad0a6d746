// The catalog tool: settings record and the operations shared by its files.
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

void initSettings(Settings *s, const char *programName);

// Results of the argument scans.
enum ScanCode {
  scanOk,
  scanUnknownOption,   // "Unknown option %s"
  scanMissingValues,   // "Missing arguments for option"
  scanNoEntry,         // "No catalog entry specified to remove from"
};

// Option scan (the options before the catalog file argument).  On
// scanUnknownOption *bad is the offending word.
ScanCode parseOptions(Settings *s, int argc, char **argv, const char **bad);
// Finds the catalog file argument: its index, or argc when there is none.
ScanCode findCatalogWord(const Settings *s, int argc, char **argv, int *index);
// Checks the values of every --add and --del that the edits will apply.
ScanCode checkEdits(Settings *s, int argc, char **argv);
// Applies the --add and --del edits in command-line order.
void applyEdits(Settings *s, int argc, char **argv);

void printUsage(const Settings *s);
// An option of the table as a user types it ("--noout", "-v"), or none past
// the end, for the completions and the manual check; the text lasts until
// the next call.
const char *optionWord(size_t index);

// One --add or --del edit; `values` are the option's values, all present
// but an XML --add's last, which is null at the end of the arguments.
void addEdit(Settings *s, char **values);
void delEdit(Settings *s, char **values);

// Operations on the catalogs.
// True (after reporting it, status 2) when a catalog to edit is a pipe or a
// socket: reading it once to load it and again to edit it would block.
bool refuseToEdit(Settings *s, const char *path);
void loadCatalogWord(Settings *s, const char *word);
bool catalogIsSgml(const char *path);
void runQueries(Settings *s, int argc, char **argv, int first);
void finalWrite(Settings *s);
int convertCatalog(Settings *s);
void catalogShell(Settings *s);

// Splits a shell argument text in place; see shell.cpp.
constexpr int kShellMaxArgs = 20;
int splitArguments(char *text, char **args);

// Saving.  A dump function writes a catalog to a stream.
using DumpFn = void (*)(void *catalog, FILE *out);
// Writes the catalog to path through a temporary file in the same directory
// that then replaces it.  Returns 0, or prints the failure and returns -1.
int saveCatalog(const char *path, DumpFn dump, void *catalog);
// True when path exists with content that could be lost by writing over it.
bool holdsData(const char *path);

}  // namespace ambrel
