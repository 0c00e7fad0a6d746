// The option scans of the catalog tool and its usage text.
#pragma once
#include <cstddef>

#include "ambrel.h"

namespace ambrel {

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

}  // namespace ambrel
