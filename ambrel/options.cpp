// Command-line scans of the catalog tool: the options, the catalog file
// argument and the values of the edits.
#include <cstdio>
#include <cstring>

#include "ambrel.h"
#include "libxml.h"
#include "operations.h"
#include "options.h"

namespace ambrel {

namespace {

enum class OptionId { verbose, noout, shell, sgml, create, convert, noSuperUpdate, add, del };

// The dashes a word may carry: every option takes one or two, the short
// form of --verbose only one.
enum class OptionMatch { oneOrTwoDashes, oneDash };

// A flag changes a setting; an edit takes values and is applied later.
enum class OptionKind { flag, edit };

struct OptionRow {
  const char *name;  // without its leading dashes
  OptionMatch match;
  OptionKind kind;
  OptionId id;
};

constexpr OptionRow kOptions[] = {
    {"verbose",         OptionMatch::oneOrTwoDashes, OptionKind::flag, OptionId::verbose},
    {"v",               OptionMatch::oneDash,        OptionKind::flag, OptionId::verbose},
    {"noout",           OptionMatch::oneOrTwoDashes, OptionKind::flag, OptionId::noout},
    {"shell",           OptionMatch::oneOrTwoDashes, OptionKind::flag, OptionId::shell},
    {"sgml",            OptionMatch::oneOrTwoDashes, OptionKind::flag, OptionId::sgml},
    {"create",          OptionMatch::oneOrTwoDashes, OptionKind::flag, OptionId::create},
    {"convert",         OptionMatch::oneOrTwoDashes, OptionKind::flag, OptionId::convert},
    {"no-super-update", OptionMatch::oneOrTwoDashes, OptionKind::flag, OptionId::noSuperUpdate},
    {"add",             OptionMatch::oneOrTwoDashes, OptionKind::edit, OptionId::add},
    {"del",             OptionMatch::oneOrTwoDashes, OptionKind::edit, OptionId::del},
};

constexpr const char *kUsageLines[] = {
    "Parse the catalog file (void specification possibly expressed as \"\"",
    "appoints the default system one) and query it for the entities",
    "--sgml : handle SGML Super catalogs for --add and --del",
    "--shell : run a shell allowing interactive queries",
    "--create : create a new catalog",
    "--add 'type' 'orig' 'replace' : add an XML entry",
    "--add 'entry' : add an SGML entry",
    "--del 'values' : remove values",
    "--noout: avoid dumping the result on stdout",
    "         used with --add or --del, it saves the catalog changes",
    "         and with --sgml it automatically updates the super catalog",
    "--no-super-update: do not update the SGML super catalog",
    "-v --verbose : provide debug information",
};

// The option row of a word given with one dash or two, or none.
const OptionRow *findOption(const char *word) {
  if (word[0] != '-') return nullptr;
  bool twoDashes = word[1] == '-';
  const char *name = twoDashes ? word + 2 : word + 1;
  for (const OptionRow &row : kOptions)
    if (strcmp(row.name, name) == 0 && (!twoDashes || row.match == OptionMatch::oneOrTwoDashes)) return &row;
  return nullptr;
}

// True for the words the option scan treats as options.
bool isOptionWord(const char *word) { return word[0] == '-' && word[1] != 0; }

// Number of values an edit option takes in the given mode.
int valueCount(OptionId id, bool sgml) {
  if (id == OptionId::add) return sgml ? 2 : 3;
  return sgml ? 2 : 1;
}

// Checks that the edit option at index i has all its values.  An XML --add
// may stand at the very end without its last value: it gets none.
ScanCode checkValues(OptionId id, bool sgml, int argc, int i) {
  int needed = valueCount(id, sgml);
  if (id == OptionId::add && !sgml) needed--;
  if (i + needed < argc) return scanOk;
  return id == OptionId::add ? scanMissingValues : scanNoEntry;
}

void applyFlag(Settings *s, OptionId id) {
  switch (id) {
    case OptionId::verbose:
      s->verbose++;
      xmlCatalogSetDebug(s->verbose);
      break;
    case OptionId::noout: s->noout = 1; break;
    case OptionId::shell:
      s->shell++;
      s->noout = 1;
      break;
    case OptionId::sgml: break;  // counted before the scan, see countSgml
    case OptionId::create: s->create++; break;
    case OptionId::convert: s->convert++; break;
    case OptionId::noSuperUpdate: s->noSuperUpdate++; break;
    case OptionId::add: s->addCount++; break;
    case OptionId::del: s->delCount++; break;
  }
}

// Counts --sgml among the options, reading the edits with their SGML value
// counts.  Deciding the mode before the scan makes --sgml mean the same
// wherever it stands among the options.
int countSgml(int argc, char **argv) {
  int count = 0;
  for (int i = 1; i < argc && isOptionWord(argv[i]); i++) {
    const OptionRow *row = findOption(argv[i]);
    if (!row) break;
    if (row->id == OptionId::sgml) count++;
    if (row->kind == OptionKind::edit) i += valueCount(row->id, true);
  }
  return count;
}

// Walks the edits in command-line order; applies them when `apply` is set.
ScanCode walkEdits(Settings *s, int argc, char **argv, bool apply) {
  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    if (word[0] != '-') continue;
    if (word[1] == 0) break;
    const OptionRow *row = findOption(word);
    if (!row || row->kind != OptionKind::edit) continue;
    // The catalog file scan has checked the edits before the catalog file
    // with its own texts; a value missing after it is a missing argument,
    // for --del as well.
    if (checkValues(row->id, s->sgml != 0, argc, i) != scanOk) return scanMissingValues;
    if (apply) {
      if (row->id == OptionId::add)
        addEdit(s, argv + i + 1);
      else
        delEdit(s, argv + i + 1);
    }
    i += valueCount(row->id, s->sgml != 0);
  }
  return scanOk;
}

}  // namespace

void initSettings(Settings *s, const char *programName) {
  *s = Settings{};
  s->catalogFile = nullptr;
  s->status = statusOk;
  // a process may be started without argv[0]
  s->programName = programName ? programName : "ambrel";
}

const char *optionWord(size_t index) {
  static char word[32];
  if (index >= sizeof kOptions / sizeof kOptions[0]) return nullptr;
  const OptionRow &row = kOptions[index];
  snprintf(word, sizeof word, "%s%s", row.match == OptionMatch::oneDash ? "-" : "--", row.name);
  return word;
}

void printUsage(const Settings *s) {
  printf("Usage : %s [options] catalogfile entities...\n", s->programName);
  for (const char *line : kUsageLines) printf("\t%s\n", line);
}

// Returns scanOk, or the code of the first problem (*bad names an unknown
// option).
ScanCode parseOptions(Settings *s, int argc, char **argv, const char **bad) {
  s->sgml = countSgml(argc, argv);
  for (int i = 1; i < argc && isOptionWord(argv[i]); i++) {
    const OptionRow *row = findOption(argv[i]);
    if (!row) {
      *bad = argv[i];
      return scanUnknownOption;
    }
    applyFlag(s, row->id);
    if (row->kind == OptionKind::edit) {
      ScanCode code = checkValues(row->id, s->sgml != 0, argc, i);
      if (code != scanOk) return code;
      i += valueCount(row->id, s->sgml != 0);
    }
  }
  return scanOk;
}

// The first word that is neither an option nor an option's value.
ScanCode findCatalogWord(const Settings *s, int argc, char **argv, int *index) {
  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    const OptionRow *row = findOption(word);
    if (row && row->kind == OptionKind::edit) {
      ScanCode code = checkValues(row->id, s->sgml != 0, argc, i);
      if (code != scanOk) return code;
      i += valueCount(row->id, s->sgml != 0);
      continue;
    }
    if (word[0] == '-') continue;
    *index = i;
    return scanOk;
  }
  *index = argc;
  return scanOk;
}

ScanCode checkEdits(Settings *s, int argc, char **argv) { return walkEdits(s, argc, argv, false); }

void applyEdits(Settings *s, int argc, char **argv) { walkEdits(s, argc, argv, true); }

}  // namespace ambrel
