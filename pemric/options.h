// Settings and command line of the compiler tool.
#pragma once

struct event_table;

// Exit statuses.
enum exit_status { exit_ok = 0, exit_failure = 1 };

namespace plat {
class WholeFileSave;
}

struct pemric_settings {
  const char *program_name;
  int listing_level;         // 1: instructions, 2 or more: full listing
  bool dump_enabled;
  bool strip_debug;
  const char *output_name;   // null: standard output
  const event_table *event_names;
  bool stdout_closed;        // the chunk went to standard output and it was closed
  plat::WholeFileSave *output_save;  // the named output's save, owned by main
};

extern const char *const default_output_name;

void set_defaults(pemric_settings *s);

enum class pemric_opt { list, output, parse_only, strip, version, end_options, stdin_input };
// What the option takes: nothing, the next word, or it ends the options.
enum class pemric_arg { none, next_word, stop };

struct pemric_option_row {
  const char *name;  // matched as a whole word
  pemric_arg arg;
  pemric_opt id;
};

extern const pemric_option_row pemric_options[];
extern const int pemric_option_count;
// The usage lines after the first; "%s" in one of them is the default output.
extern const char *const pemric_usage_lines[];

enum class scan_status { ok, usage, version_only };

struct pemric_scan {
  scan_status status;
  int index;             // first input word
  int versions;          // number of -v (and of a -- that followed one)
  const char *message;   // with scan_status::usage: the offending word or the text
};

// Scans the options into the settings.  When no input is named but there is
// something to do, the last option word is replaced by the default output
// name, which becomes the one input.
pemric_scan scan_options(pemric_settings *s, int argc, char **argv);
