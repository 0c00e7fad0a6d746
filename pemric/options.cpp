#include "options.h"

#include <cstring>

const char *const default_output_name = "pemric.out";

void set_defaults(pemric_settings *s) {
  s->program_name = "pemric";
  s->listing_level = 0;
  s->dump_enabled = true;
  s->strip_debug = false;
  s->output_name = default_output_name;
  s->event_names = nullptr;
  s->stdout_closed = false;
  s->output_save = nullptr;
}

constexpr pemric_option_row pemric_options[] = {
    {"-l", pemric_arg::none,      pemric_opt::list},
    {"-o", pemric_arg::next_word, pemric_opt::output},
    {"-p", pemric_arg::none,      pemric_opt::parse_only},
    {"-s", pemric_arg::none,      pemric_opt::strip},
    {"-v", pemric_arg::none,      pemric_opt::version},
    {"--", pemric_arg::stop,      pemric_opt::end_options},
    {"-",  pemric_arg::stop,      pemric_opt::stdin_input},
};
const int pemric_option_count = sizeof pemric_options / sizeof pemric_options[0];

// Each line is used as a printf format with the default output name, so a literal percent sign
// would have to be doubled; the null ends the printing loop.
const char *const pemric_usage_lines[] = {
    "Available options are:",
    "  -l       list (use -l -l for full listing)",
    "  -o name  output to file 'name' (default is \"%s\")",
    "  -p       parse only",
    "  -s       strip debug information",
    "  -v       show version information",
    "  --       stop handling options",
    "  -        stop handling options and process stdin",
    nullptr,
};

static const pemric_option_row *find_option(const char *word) {
  for (const pemric_option_row &row : pemric_options)
    if (strcmp(word, row.name) == 0) return &row;
  return nullptr;
}

// Receives only rows that take no argument, so the last three cases do nothing. Repeated -l words
// add up: two give level 2, the full listing.
static void set_flag(pemric_settings *s, pemric_scan *r, pemric_opt id) {
  switch (id) {
    case pemric_opt::list: s->listing_level++; break;
    case pemric_opt::parse_only: s->dump_enabled = false; break;
    case pemric_opt::strip: s->strip_debug = true; break;
    case pemric_opt::version: r->versions++; break;
    case pemric_opt::output:
    case pemric_opt::end_options:
    case pemric_opt::stdin_input: break;
  }
}

// Takes the argument of -o.  Returns false when it is unusable.
static bool set_value(pemric_settings *s, pemric_opt id, const char *value) {
  // A lone "-" passes and selects standard output below, while "-x", an empty word or a missing
  // one is refused.
  if (value == nullptr || value[0] == '\0' || (value[0] == '-' && value[1] != '\0')) return false;
  switch (id) {
    case pemric_opt::output: s->output_name = strcmp(value, "-") == 0 ? nullptr : value; break;
    case pemric_opt::list:
    case pemric_opt::parse_only:
    case pemric_opt::strip:
    case pemric_opt::version:
    case pemric_opt::end_options:
    case pemric_opt::stdin_input: break;
  }
  return true;
}

pemric_scan scan_options(pemric_settings *s, int argc, char **argv) {
  pemric_scan r{scan_status::ok, 1, 0, nullptr};
  if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') s->program_name = argv[0];
  int i = 1;
  for (; i < argc; i++) {
    const char *word = argv[i];
    if (word[0] != '-') break;
    const pemric_option_row *row = find_option(word);
    // usage_error tells the two failures apart by the first character: this word starts with a
    // dash, the -o text with a quote.
    if (row == nullptr) return pemric_scan{scan_status::usage, i, r.versions, word};
    if (row->arg == pemric_arg::stop) {
      if (row->id == pemric_opt::end_options) {
        i++;
        // Counting the "--" lets "-v --" reach 2, equal to argc - 1, and so still count as version
        // only. A lone "-" is not skipped, as it is itself an input.
        if (r.versions != 0) r.versions++;
      }
      break;
    }
    if (row->arg == pemric_arg::none) {
      set_flag(s, &r, row->id);
      continue;
    }
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!set_value(s, row->id, value)) return pemric_scan{scan_status::usage, i, r.versions, "'-o' needs argument"};
    i++;
  }
  // With the defaults set beforehand, this holds only after some option was read, so i is at least
  // 2 and argv[0] is never overwritten. For "-l" alone, argv[1] becomes the input and index is 1.
  if (i == argc && (s->listing_level != 0 || !s->dump_enabled)) {
    s->dump_enabled = false;
    // the default output becomes the one input, in place of the last option word
    argv[--i] = const_cast<char *>(default_output_name);
  }
  r.index = i;
  // Without the test for zero, a bare command with argc 1 would match 0 == 0 and pass as a version
  // request.
  if (r.versions != 0 && r.versions == argc - 1) r.status = scan_status::version_only;
  return r;
}
