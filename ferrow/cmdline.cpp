// The command line: option scan into the settings, usage and version texts.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "ferrow.h"

namespace {

// The identities of the options, one enum per argument kind, so that each
// handler switches over its own kind only.
enum class Flag {
  standalone,           // -s
  namespaces,           // -n
  param_entities,       // -p
  external_entities,    // -x
  code_pages,           // -w
  stream_input,         // -r
  keep_going,           // -k
  copy_output,          // -c
  meta_output,          // -m
  timing_output,        // -t
  notations,            // -N
  no_reparse_deferral,  // -q
};
enum class Text { encoding, output_dir };
enum class Count { read_size, activation_threshold };
enum class Factor { max_amplification };
enum class Info { help, version };

// The kind tells the scan what follows the letter: none lets the next letter of the word be read
// as another option, text, count and factor take a value, and info ends the scan at once.
enum class ArgKind { none, text, count, factor, info };

// The id is only meaningful together with kind: Flag::standalone, Text::encoding and
// Count::read_size are all 0 once cast to int. The scan therefore looks at kind before it casts id
// back.
struct OptionRow {
  char letter;
  ArgKind kind;
  int id;  // a Flag, Text, Count, Factor or Info, as kind says
};

// The overload is picked by the enum type of the id, so a table row cannot pair an identity with
// the wrong kind.
constexpr OptionRow opt(char letter, Flag id) { return {letter, ArgKind::none, static_cast<int>(id)}; }
constexpr OptionRow opt(char letter, Text id) { return {letter, ArgKind::text, static_cast<int>(id)}; }
constexpr OptionRow opt(char letter, Count id) { return {letter, ArgKind::count, static_cast<int>(id)}; }
constexpr OptionRow opt(char letter, Factor id) { return {letter, ArgKind::factor, static_cast<int>(id)}; }
constexpr OptionRow opt(char letter, Info id) { return {letter, ArgKind::info, static_cast<int>(id)}; }

// The single source for which letters exist and whether they take a value; option_letters returns
// them in this order. Letters are case-sensitive, so n and N are different options. A new option
// needs an enum value, a row here, a case in its handler and its own line in kUsage, which is not
// generated from this table.
constexpr OptionRow kOptions[] = {
    opt('s', Flag::standalone),
    opt('n', Flag::namespaces),
    opt('p', Flag::param_entities),
    opt('x', Flag::external_entities),
    opt('e', Text::encoding),
    opt('w', Flag::code_pages),
    opt('r', Flag::stream_input),
    opt('g', Count::read_size),
    opt('k', Flag::keep_going),
    opt('d', Text::output_dir),
    opt('c', Flag::copy_output),
    opt('m', Flag::meta_output),
    opt('t', Flag::timing_output),
    opt('N', Flag::notations),
    opt('a', Factor::max_amplification),
    opt('b', Count::activation_threshold),
    opt('q', Flag::no_reparse_deferral),
    opt('h', Info::help),
    opt('v', Info::version),
};

constexpr const char *kBadReadSize =
    "invalid buffer size (needs an integer from 1 to INT_MAX i.e. 2,147,483,647 (2^31-1) on most platforms)";
// The figure is 1,073,741,824 - 1,024. The text is fixed, while the check itself uses
// max_read_size, which asks the parser for its context size.
constexpr const char *kReadSizeTooLarge =
    "buffer size too large for the parser (needs an integer from 1 to 1,073,740,800 (2^30 minus the parser's 1 KiB of context))";
constexpr const char *kBadThreshold = "invalid ignore threshold (needs an integer from 0 to 2^64-1)";
constexpr const char *kBadFactor =
    "invalid amplification limit (needs a floating point number greater or equal than 1.0)";

// Returns a pointer into the static table, or null for an unknown letter, which the scan turns
// into a usage error.
const OptionRow *find_option(char letter) {
  for (const OptionRow &row : kOptions)
    if (row.letter == letter) return &row;
  return nullptr;
}

// Reads an unsigned decimal of digits only, without leading zeros (except
// "0" itself), fully consumed and in [lo, hi].  Returns 0, or -1.
int read_count(const char *text, unsigned long long lo, unsigned long long hi, unsigned long long *out) {
  // strtoull alone would skip leading blanks and accept a sign, turning "-1" into a huge value.
  // Requiring a digit first refuses those, and the empty string too.
  if (text[0] < '0' || text[0] > '9') return -1;
  // "0" passes, while "007" and "00" are refused.
  if (text[0] == '0' && text[1] != '\0') return -1;
  for (const char *c = text; *c; c++)
    if (*c < '0' || *c > '9') return -1;
  // strtoull reports overflow only through errno and never clears it, so a stale value would
  // refuse a good number. With hi at 2^64-1 the range test cannot catch overflow:
  // 18446744073709551616 comes back as 2^64-1 and only errno tells it apart.
  errno = 0;
  char *end = nullptr;
  unsigned long long v = strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return -1;
  *out = v;
  return 0;
}

// Flags are applied as they are met, so where two of them touch the same field the later one wins.
void handle_flag(Settings *s, Flag id) {
  switch (id) {
    case Flag::standalone: s->require_standalone = true; break;
    case Flag::namespaces: s->namespaces = true; break;
    // Parameter entities also need the external entity loader, so this sets FOLLOW_EXTERNAL as -x
    // does; -x alone leaves param_entity_parsing as it was.
    case Flag::param_entities:
      s->param_entity_parsing = XML_PARAM_ENTITY_PARSING_ALWAYS;
      s->input_flags |= FOLLOW_EXTERNAL;
      break;
    case Flag::external_entities: s->input_flags |= FOLLOW_EXTERNAL; break;
    case Flag::code_pages: s->windows_code_pages = true; break;
    // Whole reading is the default, so this flag clears a bit instead of setting one.
    case Flag::stream_input: s->input_flags &= ~READ_WHOLE; break;
    case Flag::keep_going: s->keep_going = true; break;
    // Turns namespace processing off as well. The order counts: "-n -c" ends with namespaces off,
    // "-c -n" with them on.
    case Flag::copy_output:
      s->output_type = OutputType::copy;
      s->namespaces = false;
      break;
    case Flag::meta_output: s->output_type = OutputType::meta; break;
    case Flag::timing_output: s->output_type = OutputType::timing; break;
    case Flag::notations: s->notations = true; break;
    case Flag::no_reparse_deferral: s->reparse_deferral_off = true; break;
  }
}

// Returns false when the value is refused as missing.
bool handle_text(Settings *s, Text id, const char *value) {
  switch (id) {
    // Only the pointer into argv is kept, here and for output_dir, so the argument strings must
    // outlive the settings.
    case Text::encoding: s->encoding = value; break;
    case Text::output_dir:
      // an empty name (say, an unset variable) would put the outputs at the
      // root of the file system
      if (*value == '\0') return false;
      s->output_dir = value;
      break;
  }
  return true;
}

// Returns the message of a bad value, or none.
const char *handle_count(Settings *s, Count id, const char *value) {
  unsigned long long v = 0;
  switch (id) {
    case Count::read_size:
      // Two checks give two messages. 3000000000 exceeds INT_MAX and gets kBadReadSize; 2000000000
      // fits an int but not the parser's buffer and gets kReadSizeTooLarge. After both, the cast
      // to int loses nothing.
      if (read_count(value, 1, 2147483647ULL, &v) != 0) return kBadReadSize;
      if (v > static_cast<unsigned long long>(max_read_size())) return kReadSizeTooLarge;
      s->read_size = static_cast<int>(v);
      return nullptr;
    case Count::activation_threshold:
      if (read_count(value, 0, ~0ULL, &v) != 0) return kBadThreshold;
      // Zero and 2^64-1 are both valid thresholds, so no value is left to mean "not given" and a
      // separate flag records it.
      s->threshold_given = true;
      s->activation_threshold = v;
      return nullptr;
  }
  return nullptr;
}

const char *handle_factor(Settings *s, Factor id, const char *value) {
  switch (id) {
    case Factor::max_amplification: {
      errno = 0;
      char *end = nullptr;
      float f = strtof(value, &end);
      // end == value means no number was read, as with an empty word; a leftover character refuses
      // "1.5x". An overflow such as "1e50" shows in errno. NaN needs its own test because NaN <
      // 1.0f is false.
      if (end == value || *end != '\0' || errno != 0 || std::isnan(f) || f < 1.0f) return kBadFactor;
      s->max_amplification = f;
      return nullptr;
    }
  }
  return nullptr;
}

ParseCode handle_info(Info id) {
  switch (id) {
    case Info::help: return ParseCode::help;
    case Info::version: return ParseCode::version;
  }
  return ParseCode::usage_error;
}

}  // namespace

// Must run before parse_command_line: the handlers write only the fields of options that were
// given, and some only set or clear single bits of input_flags.
void settings_defaults(Settings *s) {
  s->input_flags = READ_WHOLE;
  s->param_entity_parsing = XML_PARAM_ENTITY_PARSING_NEVER;
  s->windows_code_pages = false;
  s->output_type = OutputType::canonical;
  s->namespaces = false;
  s->require_standalone = false;
  s->notations = false;
  s->keep_going = false;
  s->output_dir = nullptr;
  s->encoding = nullptr;
  s->read_size = kDefaultReadSize;
  // Accepted factors are at least 1.0, so a negative value can stand for "not given";
  // configure_parser then leaves the parser's own limits alone.
  s->max_amplification = -1.0f;
  s->threshold_given = false;
  s->activation_threshold = 0;
  s->reparse_deferral_off = false;
  s->exit_code = EXIT_OK;
  s->first_file = 0;
}

// The result is a static buffer that belongs to this function: callers must not free it. Its size
// follows the table, with one more byte for the terminating zero, and each call fills in the same
// letters again.
const char *option_letters() {
  static char letters[sizeof kOptions / sizeof kOptions[0] + 1];
  size_t n = 0;
  for (const OptionRow &row : kOptions) letters[n++] = row.letter;
  letters[n] = '\0';
  return letters;
}

int max_read_size() {
  // Each read asks for read_size bytes on top of the context the parser
  // keeps from the previous block; together they must fit its buffer.
  long long context = 0;
  // The feature list ends with an XML_FEATURE_END entry. With 1024 context bytes reported the
  // result is 1073741824 - 1024 = 1073740800; if the list has no such entry, context stays 0 and
  // the full 2^30 is returned.
  for (const XML_Feature *f = XML_GetFeatureList(); f && f->feature != XML_FEATURE_END; f++)
    if (f->feature == XML_FEATURE_CONTEXT_BYTES) context = f->value;
  return static_cast<int>(kWholeFileLimit - context);
}

/*
** Scans argv into *s.  Returns run with s->first_file set, help or version
** when those were asked for, usage_error, or bad_value with *message set.
*/
ParseCode parse_command_line(Settings *s, int argc, char **argv, const char **message) {
  int i = 1;
  // The index also moves inside the loop, when an option takes the next word as its value. The
  // scan stops at the first word without a leading dash, so options after a file name are treated
  // as files.
  for (; i < argc; i++) {
    const char *word = argv[i];
    if (word[0] != '-') break;
    // Ends the options, so that a file whose name begins with a dash can follow; the extra step
    // keeps "--" itself out of the files.
    if (strcmp(word, "--") == 0) {
      i++;
      break;
    }
    if (strcmp(word, "--help") == 0) return ParseCode::help;
    if (strcmp(word, "--version") == 0) return ParseCode::version;
    // A lone "-" is refused, not taken as standard input.
    if (word[1] == '\0') return ParseCode::usage_error;
    // Letters can be grouped. In "-sng4096", s and n are applied as flags, then g takes the rest
    // of the word, "4096", as its value.
    for (int j = 1; word[j] != '\0'; j++) {
      const OptionRow *row = find_option(word[j]);
      // Unknown long options end here too: in "--foo" the second dash is looked up as a letter and
      // not found.
      if (!row) return ParseCode::usage_error;
      if (row->kind == ArgKind::none) {
        handle_flag(s, static_cast<Flag>(row->id));
        continue;
      }
      // Returns at once, leaving later words unread and unchecked; options before it have already
      // been applied.
      if (row->kind == ArgKind::info) return handle_info(static_cast<Info>(row->id));
      const char *value = word + j + 1;
      // With nothing left in the word, the next word is the value whatever it looks like: "-d -x"
      // names a directory "-x". The step on i keeps that word from being scanned again.
      if (*value == '\0') {
        if (i + 1 >= argc) return ParseCode::usage_error;
        value = argv[++i];
      }
      const char *bad = nullptr;
      switch (row->kind) {
        case ArgKind::text:
          if (!handle_text(s, static_cast<Text>(row->id), value)) return ParseCode::usage_error;
          break;
        case ArgKind::count: bad = handle_count(s, static_cast<Count>(row->id), value); break;
        case ArgKind::factor: bad = handle_factor(s, static_cast<Factor>(row->id), value); break;
        case ArgKind::none: case ArgKind::info: break;
      }
      if (bad) {
        *message = bad;
        // The caller prints the message with the system error text, and a refusal such as "12x" or
        // "0.5" sets no errno of its own, so one is set for all bad values.
        errno = ERANGE;
        return ParseCode::bad_value;
      }
      break;  // the value ended the word
    }
  }
  s->first_file = i;
  // No file words means standard input, which is read as a stream.
  if (i >= argc) s->input_flags &= ~READ_WHOLE;
  return ParseCode::run;
}

namespace {

// A line containing %s is used as a format with the program name as its only argument, so it may
// hold one %s and any literal percent sign in it must be doubled. Other lines are written as they
// stand.
constexpr const char *kUsage[] = {
    "usage:",
    "  %s [OPTIONS] [FILE ...]",
    "  %s -h|--help",
    "  %s -v|--version",
    "",
    "ferrow - Determines if an XML document is well-formed",
    "",
    "positional arguments:",
    "  FILE           file to process (default: STDIN)",
    "",
    "input control arguments:",
    "  -s             print an error if the document is not [s]tandalone",
    "  -n             enable [n]amespace processing",
    "  -p             enable processing of external DTDs and [p]arameter entities",
    "  -x             enable processing of e[x]ternal entities",
    "                 (CAREFUL! This makes ferrow vulnerable to external entity attacks (XXE).)",
    "  -e ENCODING    override any in-document [e]ncoding declaration",
    "  -w             enable support for [W]indows code pages",
    "  -r             disable memory-mapping and use [r]ead calls instead",
    "  -g BYTES       buffer size to request per call pair to XML_[G]etBuffer and read (default: 8 KiB)",
    "  -k             when processing multiple files, [k]eep processing after first file with error, and make the last error determine the exit code.",
    "",
    "output control arguments:",
    "  -d DIRECTORY   output [d]estination directory",
    "  -c             write a [c]opy of input XML, not canonical XML",
    "  -m             write [m]eta XML, not canonical XML",
    "  -t             write no XML output for [t]iming of plain parsing",
    "  -N             enable adding doctype and [n]otation declarations",
    "",
    "amplification attack protection (e.g. billion laughs):",
    "  NOTE: If you ever need to increase these values for non-attack payload, please file a bug report.",
    "",
    "  -a FACTOR      set maximum tolerated [a]mplification factor (default: 100.0)",
    "  -b BYTES       set number of output [b]ytes needed to activate (default: 8 MiB/64 MiB)",
    "                 (values below 64 KiB can make every document fail: the parser's own buffers count)",
    "",
    "reparse deferral:",
    "  -q             disable reparse deferral, and allow [q]uadratic parse runtime with large tokens",
    "",
    "info arguments:",
    "  -h, --help     show this [h]elp message and exit",
    "  -v, --version  show program's [v]ersion number and exit",
    "",
    "environment variables:",
    "  EXPAT_ACCOUNTING_DEBUG=(0|1|2|3)",
    "                 Control verbosity of accounting debugging (default: 0)",
    "  EXPAT_ENTITY_DEBUG=(0|1|2)",
    "                 Control verbosity of entity debugging (default: 0)",
    "  EXPAT_ENTROPY_DEBUG=(0|1)",
    "                 Control verbosity of entropy debugging (default: 0)",
    "  EXPAT_MALLOC_DEBUG=(0|1|2)",
    "                 Control verbosity of allocation tracker (default: 0)",
    "",
    "exit status:",
    "  0              the input files are well-formed and the output (if requested) was written successfully",
    "  1              could not allocate data structures, signals a serious problem with execution environment",
    "  2              one or more input files were not well-formed",
    "  3              one or more output files could not be written",
    "  4              command-line argument error",
    "",
    "ferrow is free software, distributed under the MIT license.",
    "Please report problems at the Tolvane issue tracker.",
};

}  // namespace

void print_usage(FILE *to, const char *argv0) {
  for (const char *line : kUsage) {
    // Only lines with a placeholder go through fprintf, so a percent sign elsewhere is never read
    // as a conversion.
    if (strstr(line, "%s")) fprintf(to, line, argv0);
    else fputs(line, to);
    fputc('\n', to);
  }
}

void print_version_info(const char *argv0) {
  const char *name = argv0;
  // Keeps what follows the last slash or backslash: "/usr/bin/ferrow" prints as "ferrow", and a
  // name without either prints whole.
  for (const char *c = argv0; *c; c++)
    if (*c == '/' || *c == '\\') name = c + 1;
  printf("%s using %s\n", name, XML_ExpatVersion());
  const XML_Feature *f = XML_GetFeatureList();
  // With no features to list, the version line stands alone and no empty line follows.
  if (!f || f->feature == XML_FEATURE_END) return;
  for (int first = 1; f->feature != XML_FEATURE_END; f++, first = 0) {
    if (!first) fputs(", ", stdout);
    fputs(f->name, stdout);
    // A feature with value 0 is shown by name only, others as name=value.
    if (f->value != 0) printf("=%ld", f->value);
  }
  fputc('\n', stdout);
}
