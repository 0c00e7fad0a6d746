/*
 * Turns the command line into a lua_scan without running any option. One table describes the
 * options, and both the scan here and the later pass that runs -W, -e and -l look words up in it.
 * scan_arguments walks the words from index 1, lets the kind of the matching row choose between
 * setting a flag, consuming a value and stopping, and returns at the first script word or error.
 * The returned index has several meanings, so a caller must test scan_error before taking it for a
 * script.
 */
#include "options.h"

#include <cstring>

constexpr lua_option_row lua_options[] = {
    {"-e", lua_match::joined, lua_arg::value, lua_opt::execute},
    {"-i", lua_match::exact,  lua_arg::none,  lua_opt::interactive},
    {"-l", lua_match::joined, lua_arg::value, lua_opt::library},
    {"-v", lua_match::exact,  lua_arg::none,  lua_opt::version},
    {"-E", lua_match::exact,  lua_arg::none,  lua_opt::no_env},
    {"-W", lua_match::exact,  lua_arg::none,  lua_opt::warnings},
    {"--", lua_match::exact,  lua_arg::stop,  lua_opt::end_options},
    {"-",  lua_match::exact,  lua_arg::stop,  lua_opt::stdin_script},
};
const int lua_option_count = sizeof lua_options / sizeof lua_options[0];

const char *const lua_usage_lines[] = {
    "Available options are:",
    "  -e stat   execute string 'stat'",
    "  -i        enter interactive mode after executing 'script'",
    "  -l mod    require library 'mod' into global 'mod'",
    "  -l g=mod  require library 'mod' into global 'g'",
    "  -v        show version information",
    "  -E        ignore environment variables",
    "  -W        turn warnings on",
    "  --        stop handling options",
    "  -         stop handling options and execute stdin",
    nullptr,
};

const lua_option_row *find_lua_option(const char *word) {
  for (const lua_option_row &row : lua_options) {
    // A joined row compares two characters, so "-lfoo" hits "-l", while "-ix" matches no row and
    // ends as an unrecognized option.
    bool hit = row.match == lua_match::exact ? strcmp(word, row.name) == 0
                                             : strncmp(word, row.name, 2) == 0;
    if (hit) return &row;
  }
  return nullptr;
}

// Sets the flag of an option that takes nothing.
static void set_flag(lua_scan *scan, lua_opt id) {
  switch (id) {
    // -i also sets the version flag, so the version line is printed before the loop starts.
    case lua_opt::interactive: scan->flags |= scan_interactive | scan_version; break;
    case lua_opt::version: scan->flags |= scan_version; break;
    case lua_opt::no_env: scan->flags |= scan_no_env; break;
    case lua_opt::warnings: break;  // acts when the options run
    case lua_opt::execute:
    case lua_opt::library:
    case lua_opt::end_options:
    case lua_opt::stdin_script: break;
  }
}

// Handles -e and -l.  Returns false when the argument is missing.
static bool take_value(lua_scan *scan, lua_opt id, int argc, char **argv, int *i) {
  switch (id) {
    case lua_opt::execute: scan->flags |= scan_statement; break;
    case lua_opt::library: break;
    case lua_opt::interactive:
    case lua_opt::version:
    case lua_opt::no_env:
    case lua_opt::warnings:
    case lua_opt::end_options:
    case lua_opt::stdin_script: break;
  }
  if (argv[*i][2] != '\0') return true;  // joined to the option
  int next = *i + 1;
  // A next word that begins with '-' is refused as a value, so "-e -i" fails. *i stays put then,
  // and scan.script still names the option itself.
  if (next >= argc || argv[next] == nullptr || argv[next][0] == '-') return false;
  *i = next;
  return true;
}

lua_scan scan_arguments(int argc, char **argv, const char **program_name) {
  lua_scan scan;
  if (argc < 1 || argv[0] == nullptr) {
    scan.script = -1;
    return scan;
  }
  if (argv[0][0] != '\0') *program_name = argv[0];
  for (int i = 1; i < argc && argv[i] != nullptr; i++) {
    const char *word = argv[i];
    // Recorded before the word is examined, so each return below already carries the index of the
    // script or of the offending word.
    scan.script = i;
    if (word[0] != '-') return scan;
    const lua_option_row *row = find_lua_option(word);
    if (row == nullptr) {
      scan.flags |= scan_error;
      return scan;
    }
    switch (row->arg) {
      case lua_arg::stop:
        // After "--" the script is the following word, or 0 if there is none. A lone "-" keeps its
        // own index and so becomes the script name.
        if (row->id == lua_opt::end_options) scan.script = i + 1 < argc && argv[i + 1] ? i + 1 : 0;
        return scan;
      case lua_arg::none:
        set_flag(&scan, row->id);
        break;
      case lua_arg::value:
        if (!take_value(&scan, row->id, argc, argv, &i)) {
          scan.flags |= scan_error;
          return scan;
        }
        break;
    }
  }
  // Only options were seen, so the index left by the last one is cleared.
  scan.script = 0;
  return scan;
}
