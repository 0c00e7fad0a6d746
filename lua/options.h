// Command line of the interpreter: the option table, the scan and the usage
// text.  Nothing here touches a Lua state, so the scan can be tested alone.
#pragma once

enum class lua_opt { execute, interactive, library, version, no_env, warnings, end_options, stdin_script };

// How a row matches a word: the whole word, or its first two characters with
// the argument joined to the option or in the next word.
enum class lua_match { exact, joined };
// What the option takes: nothing, an argument (-e, -l), or it ends the options.
enum class lua_arg { none, value, stop };

struct lua_option_row {
  const char *name;
  lua_match match;
  lua_arg arg;
  lua_opt id;
};

// Flags of the scan result.
enum : unsigned {
  scan_error = 1u << 0,
  scan_interactive = 1u << 1,
  scan_version = 1u << 2,
  scan_statement = 1u << 3,
  scan_no_env = 1u << 4,
};

struct lua_scan {
  unsigned flags = 0;
  // index of the script word; 0 without a script, -1 when argv[0] is missing;
  // after a failed scan, the index of the offending word
  int script = 0;
};

extern const lua_option_row lua_options[];
extern const int lua_option_count;
// The usage lines after the first one ("usage: %s [options] [script [args]]").
extern const char *const lua_usage_lines[];

// The row that matches an option word, or null.
const lua_option_row *find_lua_option(const char *word);

// Scans the words; returns the result (see lua_scan).  `program_name` is
// replaced by argv[0] when that is present and not empty.
lua_scan scan_arguments(int argc, char **argv, const char **program_name);
