// The catalog shell: lookups and edits on the default catalog, one command
// per line of standard input.
#include <cstdio>
#include <cstring>

#include "ambrel.h"
#include "libxml.h"
#include "shell.h"

namespace ambrel {

namespace {

constexpr int kLineSize = 500;
constexpr int kCommandMax = 98;
constexpr int kArgTextMax = 398;

enum class ShellId { exit, publicId, systemId, add, del, resolve, dump, debug, quiet, help };

struct ShellRow {
  const char *name;
  ShellId id;
};

constexpr ShellRow kCommands[] = {
    {"exit",    ShellId::exit},
    {"quit",    ShellId::exit},
    {"bye",     ShellId::exit},
    {"public",  ShellId::publicId},
    {"system",  ShellId::systemId},
    {"add",     ShellId::add},
    {"del",     ShellId::del},
    {"resolve", ShellId::resolve},
    {"dump",    ShellId::dump},
    {"debug",   ShellId::debug},
    {"quiet",   ShellId::quiet},
    {"help",    ShellId::help},
};

constexpr const char *kHelpLines[] = {
    "public PublicID: make a PUBLIC identifier lookup",
    "system SystemID: make a SYSTEM identifier lookup",
    "resolve PublicID SystemID: do a full resolver lookup",
    "add 'type' 'orig' 'replace' : add an entry",
    "del 'values' : remove values",
    "dump: print the current catalog state",
    "debug: increase the verbosity level",
    "quiet: decrease the verbosity level",
    "exit:  quit the shell",
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void printHelp() {
  printf("Commands available:\n");
  for (const char *line : kHelpLines) printf("\t%s\n", line);
}

// Reads the command word at *cur into command.  Returns false when the word
// is too long (reported) and the line is to be dropped.
bool readCommand(const char **cur, char *command) {
  const char *p = *cur;
  int n = 0;
  while (*p && !isBlank(*p) && *p != '\n' && *p != '\r') {
    if (n == kCommandMax) {
      printf("Invalid command %s\n", p);
      return false;
    }
    command[n++] = *p++;
  }
  command[n] = 0;
  *cur = p;
  return true;
}

// Copies the argument text at cur into text (zero-filled, kArgTextMax + 2
// bytes); an overlong text is reported and left empty.
void readArgText(const char *cur, char *text) {
  if (*cur == '\n') return;
  int n = 0;
  while (*cur && *cur != '\r' && *cur != '\n') {
    if (n == kArgTextMax) {
      printf("Invalid arg %s\n", text);
      memset(text, 0, kArgTextMax + 2);
      return;
    }
    text[n++] = *cur++;
  }
}

// Runs one command; returns false when the shell is to end.
bool runCommand(Settings *s, const char *command, int argc, char **args) {
  const ShellRow *row = nullptr;
  for (const ShellRow &r : kCommands)
    if (strcmp(r.name, command) == 0) row = &r;
  if (!row) {
    printf("Unrecognized command %s\n", command);
    printHelp();
    return true;
  }
  switch (row->id) {
    case ShellId::exit: return false;
    case ShellId::publicId:
      if (argc != 1)
        printf("public requires 1 arguments\n");
      else if (!printResult(xmlCatalogResolvePublic(X(args[0]))))
        printf("No entry for PUBLIC %s\n", args[0]);
      break;
    case ShellId::systemId:
      if (argc != 1)
        printf("system requires 1 arguments\n");
      else if (!printResult(xmlCatalogResolveSystem(X(args[0]))))
        printf("No entry for SYSTEM %s\n", args[0]);
      break;
    case ShellId::add: {
      if (argc != 2 && argc != 3) {
        printf("add requires 2 or 3 arguments\n");
        break;
      }
      int rc = argc == 3 ? xmlCatalogAdd(X(args[0]), X(args[1]), X(args[2]))
                         : xmlCatalogAdd(X(args[0]), nullptr, X(args[1]));
      if (rc != 0) printf("add command failed\n");
      break;
    }
    case ShellId::del:
      if (argc != 1)
        printf("del requires 1\n");
      else if (xmlCatalogRemove(X(args[0])) < 0)
        printf("del command failed\n");
      break;
    case ShellId::resolve:
      if (argc != 2)
        printf("resolve requires 2 arguments\n");
      else if (!printResult(xmlCatalogResolve(X(args[0]), X(args[1]))))
        printf("Resolver failed to find an answer\n");
      break;
    case ShellId::dump:
      if (argc != 0)
        printf("dump has no arguments\n");
      else
        xmlCatalogDump(stdout);
      break;
    case ShellId::debug:
      if (argc != 0) {
        printf("debug has no arguments\n");
        break;
      }
      s->verbose++;
      xmlCatalogSetDebug(s->verbose);
      break;
    case ShellId::quiet:
      if (argc != 0) {
        printf("quiet has no arguments\n");
        break;
      }
      if (s->verbose > 0) s->verbose--;
      xmlCatalogSetDebug(s->verbose);
      break;
    case ShellId::help: printHelp(); break;
  }
  return true;
}

}  // namespace

// Splits the argument text in place into at most kShellMaxArgs arguments and
// returns their number.  The text must be followed by a zero byte beyond its
// end, as the closing zero of a quoted argument may sit at the last byte.
int splitArguments(char *text, char **args) {
  int count = 0;
  char *cur = text;
  while (*cur) {
    if (count == kShellMaxArgs) {
      printf("Too much arguments\n");
      break;
    }
    while (isBlank(*cur)) cur++;
    if (*cur == '\'' || *cur == '"') {
      char quote = *cur++;
      char *start = cur;
      while (*cur && *cur != quote) cur++;
      if (*cur != quote) break;  // unclosed: not an argument
      *cur++ = 0;
      args[count++] = start;
    } else {
      char *start = cur;
      while (*cur && !isBlank(*cur)) cur++;
      args[count++] = start;
      if (*cur == 0) break;
      *cur++ = 0;
    }
  }
  return count;
}

void catalogShell(Settings *s) {
  char line[kLineSize];
  for (;;) {
    printf("> ");
    fflush(stdout);
    if (!fgets(line, sizeof line, stdin)) break;
    const char *cur = line;
    while (isBlank(*cur)) cur++;
    char command[kCommandMax + 2];
    if (!readCommand(&cur, command) || command[0] == 0) continue;
    while (isBlank(*cur)) cur++;
    char text[kArgTextMax + 2] = {};
    readArgText(cur, text);
    char *args[kShellMaxArgs];
    int argc = splitArguments(text, args);
    if (!runCommand(s, command, argc, args)) break;
  }
}

}  // namespace ambrel
