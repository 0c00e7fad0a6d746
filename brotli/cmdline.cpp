/*
 * Turns the argument words into settings and one command to run. The name the program was started
 * under is applied first; then the words are scanned from left to right, each option is looked up
 * in kOptions, its once group is checked in ParseState, and after that its effect is stored in the
 * settings. Input names are counted and measured but not stored: what the scan records is the
 * positions of the words that are not inputs. Combinations are judged after the last word, while
 * help, version or a refusal ends the scan at once.
 */
#include "cmdline.h"

#include <cstring>

namespace brotli_tool {

namespace {

// What the scan does after one option.
enum class Step { next, reject, help, version };

// What the scan keeps while it runs: the command and the once groups used.
struct ParseState {
  unsigned used = 0;  // bit n: Once value n was given
  // Stays compress unless an option or the program's name chooses another command.
  RunCommand command = RunCommand::compress;
};

// The enum value is the bit number: Once::window is 2, so its mask is 4. A new group must keep the
// values below the width of unsigned.
bool used(const ParseState *p, Once group) { return p->used & (1u << static_cast<unsigned>(group)); }
void mark(ParseState *p, Once group) { p->used |= 1u << static_cast<unsigned>(group); }

// Prints and yields the reject step, so a caller can report and leave in one statement.
Step refuse(const ToolSettings *s, const char *text) {
  say(s, "%s\n", text);
  return Step::reject;
}

// Marks the row's once group; refuses a second use with the row's text.
// `shown` is the option as the messages name it.
Step take_once(const ToolSettings *s, ParseState *p, const OptionRow *row, const char *shown) {
  // Repeatable rows carry a null refusal, so they have to leave before it is used as a format.
  if (row->once == Once::repeatable) return Step::next;
  if (used(p, row->once)) {
    char text[128];
    // A refusal may hold one %s for the option's name; where it has none, the extra argument is
    // ignored.
    snprintf(text, sizeof text, row->refusal, shown);
    return refuse(s, text);
  }
  mark(p, row->once);
  return Step::next;
}

// An option without a value.
Step apply_flag(ToolSettings *s, ParseState *p, const OptionRow *row, const char *shown) {
  // The once check comes before any change to the settings, so a refused repeat leaves the first
  // choice in place.
  if (take_once(s, p, row, shown) != Step::next) return Step::reject;
  switch (row->id) {
    case OptId::best:
      s->quality = kMaxQuality;
      return Step::next;
    case OptId::concatenated:
      s->concatenated = true;
      return Step::next;
    case OptId::decompress:
      p->command = RunCommand::decompress;
      return Step::next;
    case OptId::test:
      p->command = RunCommand::test;
      return Step::next;
    case OptId::force:
      s->force = true;
      return Step::next;
    case OptId::help:
      // Help and version pass up through the caller and end the scan, so words after them are not
      // examined.
      return Step::help;
    case OptId::version:
      return Step::version;
    case OptId::keep:
    case OptId::rm:
      // Both flags belong to the keep group, so at most one of them gets here in a scan.
      s->remove_source = row->id == OptId::rm;
      return Step::next;
    case OptId::no_copy_stat:
      s->copy_times = false;
      return Step::next;
    case OptId::squash:
      s->squash = true;
      return Step::next;
    case OptId::to_stdout:
      s->to_stdout = true;
      return Step::next;
    case OptId::verbose:
      s->verbose = 1;
      return Step::next;
    case OptId::comment:
    case OptId::dictionary:
    case OptId::lgwin:
    case OptId::large_window:
    case OptId::output:
    case OptId::quality:
    case OptId::suffix:
      break;  // these take a value and never reach here
  }
  return Step::reject;
}

// Shared by -w and --large_window, which differ in `high`. Zero is accepted and leaves the size to
// choose_window; a value from 1 to just below kMinWindow passes the number check and is refused
// here with its own message.
Step set_window(ToolSettings *s, const char *value, int high) {
  if (!parse_number(value, 0, high, &s->lgwin)) {
    say(s, "error parsing lgwin value [%s]\n", value);
    return Step::reject;
  }
  if (s->lgwin != 0 && s->lgwin < kMinWindow) {
    say(s, "lgwin parameter (%d) smaller than the minimum (%d)\n", s->lgwin, kMinWindow);
    return Step::reject;
  }
  return Step::next;
}

// An option with its value.
Step apply_value(ToolSettings *s, ParseState *p, const OptionRow *row, const char *value, const char *shown) {
  if (take_once(s, p, row, shown) != Step::next) return Step::reject;
  switch (row->id) {
    case OptId::comment:
      // The bytes go straight into the settings' own array; comment_size is stored when the whole
      // text was valid, so a refused comment leaves it unchanged.
      if (!decode_comment(value, s->comment, kMaxComment, &s->comment_size))
        return refuse(s, "invalid base64-encoded comment");
      return Step::next;
    case OptId::dictionary:
      // This and the other text settings keep a pointer into the argument words, which must
      // therefore outlive the settings.
      s->dictionary = value;
      return Step::next;
    case OptId::suffix:
      s->suffix = value;
      return Step::next;
    case OptId::output:
      // The output row is repeatable, so take_once lets it through and a later -o replaces an
      // earlier path. This separate test refuses it once standard output was chosen, by -c or by
      // the brcat name.
      if (used(p, Once::to_stdout)) {
        say(s, "write to standard output already set (%s)\n", shown);
        return Step::reject;
      }
      s->output = value;
      return Step::next;
    case OptId::quality:
      if (!parse_number(value, 0, kMaxQuality, &s->quality)) {
        say(s, "error parsing quality value [%s]\n", value);
        return Step::reject;
      }
      return Step::next;
    case OptId::lgwin:
      return set_window(s, value, kMaxWindow);
    case OptId::large_window:
      return set_window(s, value, kMaxLargeWindow);
    case OptId::best:
    case OptId::concatenated:
    case OptId::decompress:
    case OptId::force:
    case OptId::help:
    case OptId::keep:
    case OptId::no_copy_stat:
    case OptId::rm:
    case OptId::squash:
    case OptId::to_stdout:
    case OptId::test:
    case OptId::verbose:
    case OptId::version:
      break;  // flags never reach here
  }
  return Step::reject;
}

// Rows without a letter hold 0. The caller stops at the end of the word before looking up, so it
// does not match them by accident.
const OptionRow *find_letter(char c) {
  for (const OptionRow &row : kOptions)
    if (row.letter == c) return &row;
  return nullptr;
}

// Appends the index of a word that is not an input name. The scan moves forward, so the positions
// are in rising order.
bool record(ToolSettings *s, int position) {
  if (s->positions_used >= kMaxPositions) return false;
  s->skip_positions[s->positions_used++] = position;
  return true;
}

// A group of short options at word *i; a value option consumes the next word.
Step short_group(ToolSettings *s, ParseState *p, int *i) {
  const char *word = s->argv[*i];
  // Starts after the dash and handles one letter per turn: "-9kf" sets quality 9, then keeps the
  // source, then sets force.
  for (size_t k = 1; word[k] != '\0'; k++) {
    char c = word[k];
    if (c >= '0' && c <= '9') {
      // Digits have no table row, so the quality group is checked by hand; "-99" or "-9Z" is
      // refused as a second quality.
      if (used(p, Once::quality)) return refuse(s, "quality already set");
      mark(p, Once::quality);
      s->quality = c - '0';
      continue;
    }
    const OptionRow *row = find_letter(c);
    if (!row) {
      say(s, "invalid argument -%c\n", c);
      return Step::reject;
    }
    const char shown[3] = {'-', c, '\0'};
    if (row->arg == ArgKind::flag) {
      Step step = apply_flag(s, p, row, shown);
      if (step != Step::next) return step;
      continue;
    }
    // A value option must be the last letter, with its value in the next non-empty word: "-kq 5"
    // works, while "-q5" is refused because a character follows the q.
    const bool last = word[k + 1] == '\0';
    if (!last || *i + 1 >= s->argc || s->argv[*i + 1][0] == '\0') {
      say(s, "expected parameter for argument -%c\n", c);
      return Step::reject;
    }
    // Moves the caller's index too, so the main loop does not read the value again as an input or
    // an option.
    ++*i;
    if (!record(s, *i)) return refuse(s, "too many options passed");
    return apply_value(s, p, row, s->argv[*i], shown);
  }
  return Step::next;
}

// A word "--name" or "--key=value"; `body` is the part after "--".
Step long_option(ToolSettings *s, ParseState *p, const char *body) {
  // The first equals sign splits the word, so a value may contain more of them: "--comment=QQ=="
  // has the value "QQ==".
  const char *eq = strchr(body, '=');
  if (!eq) {
    for (const OptionRow &row : kOptions) {
      if (row.arg == ArgKind::flag && strcmp(row.name, body) == 0) {
        char shown[32];
        snprintf(shown, sizeof shown, "--%s", row.name);
        return apply_flag(s, p, &row, shown);
      }
    }
  }
  // A value option without "=", an unknown name and an empty value after "=" all end here.
  if (!eq || eq[1] == '\0') {
    say(s, "must pass the parameter as --%s=value\n", body);
    return Step::reject;
  }
  const size_t key_length = static_cast<size_t>(eq - body);
  for (const OptionRow &row : kOptions) {
    // A shortened key takes the first value row it begins: "--q=5" means quality, "--l=20" means
    // lgwin, and large_window needs at least "--la=".
    if (row.arg == ArgKind::value && strncmp(row.name, body, key_length) == 0 &&
        strlen(row.name) >= key_length) {
      char shown[32];
      snprintf(shown, sizeof shown, "--%s", row.name);
      return apply_value(s, p, &row, eq + 1, shown);
    }
  }
  say(s, "invalid parameter: [%s]\n", body);
  return Step::reject;
}

// The name the program was started under may choose the command.
void apply_alias(ToolSettings *s, ParseState *p) {
  if (s->argc < 1 || !s->argv[0]) return;
  const char *name = program_name(s->argv[0]);
  // Accepts the alias alone or followed by a dot, so "unbrotli.exe" matches and "unbrotli2" does
  // not.
  auto named = [name](const char *alias) {
    size_t n = strlen(alias);
    return strncmp(name, alias, n) == 0 && (name[n] == '\0' || name[n] == '.');
  };
  // Marking the groups makes the alias count as options already given: under this name a further
  // -d, -t, -K or -c is refused as a repeat.
  if (named("brcat")) {
    p->command = RunCommand::decompress;
    mark(p, Once::command);
    s->concatenated = true;
    mark(p, Once::concatenated);
    s->to_stdout = true;
    mark(p, Once::to_stdout);
  } else if (named("unbrotli")) {
    p->command = RunCommand::decompress;
    mark(p, Once::command);
  }
}

// The combinations refused after the scan, without a message of their own.
bool coherent(const ToolSettings *s, const ParseState *p) {
  // Tests the group bit, which both -c and the brcat name set.
  if (s->inputs_named > 1 && used(p, Once::to_stdout)) return false;
  if (p->command == RunCommand::test && (s->output || s->to_stdout)) return false;
  if (s->squash && s->to_stdout) return false;
  // The suffix is tested even when -S was not given, so it must point to a string before the scan
  // starts. A separator in it would lead the output name into another directory.
  if (strchr(s->suffix, '/') || strchr(s->suffix, '\\')) return false;
  // decompress_one installs its comment callbacks on the first stream's decoder, so a comment
  // could not be checked across joined streams.
  if (p->command == RunCommand::decompress && s->concatenated && s->comment_size > 0) return false;
  // Test counts as not decompress here, so -t with -K is refused as well.
  if (p->command != RunCommand::decompress && s->concatenated) return false;
  return true;
}

}  // namespace

// The caller must have set argc, argv and the defaults, with the input count, longest name and
// used positions at zero, since the scan adds to them.
RunCommand parse_command_line(ToolSettings *s) {
  ParseState p;
  apply_alias(s, &p);
  bool only_inputs = false;
  for (int i = 1; i < s->argc; i++) {
    const char *word = s->argv[i];
    // Empty words are recorded too, so they count against the same limit.
    if (s->positions_used > kMaxPositions - 2) {
      // Two free slots are required before each word, even an input name, because an option may
      // need one for itself and one for its value.
      refuse(s, "too many options passed");
      return RunCommand::reject;
    }
    if (word[0] == '\0') {
      record(s, i);
      continue;
    }
    // A lone "-" counts as an input name, and after "--" so does any word that is not empty.
    if (only_inputs || word[0] != '-' || word[1] == '\0') {
      s->inputs_named++;
      size_t length = strlen(word);
      // prepare_run reserves its name buffer from this length.
      if (length > s->longest_name) s->longest_name = length;
      continue;
    }
    // The slot check above guarantees room, so the result needs no test.
    record(s, i);
    Step step;
    if (strcmp(word, "--") == 0) {
      only_inputs = true;
      continue;
    } else if (word[1] == '-') {
      step = long_option(s, &p, word + 2);
    } else {
      step = short_group(s, &p, &i);
    }
    switch (step) {
      case Step::next:
        break;
      case Step::reject:
        return RunCommand::reject;
      case Step::help:
        return RunCommand::help;
      case Step::version:
        return RunCommand::version;
    }
  }
  // These are set after the scan, when the command is final. Testing leaves decompress false, so
  // code that means either must look at both fields.
  s->decompress = p.command == RunCommand::decompress;
  s->test_only = p.command == RunCommand::test;
  if (!coherent(s, &p)) return RunCommand::reject;
  return p.command;
}

bool parse_number(const char *text, int low, int high, int *value) {
  size_t n = strlen(text);
  // Five digits give at most 99999, which keeps the sum below within int.
  if (n == 0 || n > 5) return false;
  if (text[0] == '0' && n > 1) return false;
  int v = 0;
  for (size_t i = 0; i < n; i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  // A refused number leaves *value untouched.
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

// Gives the 6-bit value of a character, or -1 for one outside both alphabets. Padding and blanks
// are handled by the caller.
static int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Each character adds 6 bits and a byte leaves when 8 are pending. "QQ==" gives 16 and 16: 16 * 64
// + 16 = 1040 with 12 bits pending, so 1040 >> 4 = 65, the letter A. Bits left at the end are
// dropped, and padding may be absent. On failure `out` may be partly written, but *length is
// unchanged.
bool decode_comment(const char *text, uint8_t *out, size_t capacity, size_t *length) {
  uint32_t bits = 0;
  int pending = 0;
  int padding = 0;
  size_t n = 0;
  for (const char *c = text; *c; c++) {
    if (*c == '\t' || *c == '\n' || *c == '\r' || *c == ' ') continue;
    if (*c == '=') {
      if (++padding > 2) return false;
      continue;
    }
    // Once padding has begun, just more padding or blanks may follow.
    if (padding > 0) return false;
    int v = base64_value(*c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      if (n >= capacity) return false;
      out[n++] = static_cast<uint8_t>(bits >> pending);
      // Keeps the bits not yet written, at most six, so the next shift cannot overflow.
      bits &= (1u << pending) - 1;
    }
  }
  *length = n;
  return true;
}

// The result points into argv0 and is empty when the path ends in a separator.
const char *program_name(const char *argv0) {
  const char *name = argv0;
  if (const char *slash = strrchr(name, '/')) name = slash + 1;
  if (const char *backslash = strrchr(name, '\\')) name = backslash + 1;
  return name;
}

namespace {

// One line of the help text; `text` holds as many %d conversions as it
// takes numbers, or one %s when `word` is set.
struct HelpLine {
  const char *text;
  int first;
  int second;
  const char *word;
};

// A macro rather than a constant, because adjacent string literals are joined by the compiler.
#define INDENT "                              "
// Each text is used as a printf format, so a literal percent sign in a new line would have to be
// doubled.
constexpr HelpLine kHelp[] = {
    {"Options:\n", 0, 0, nullptr},
    {"  -#                          compression level (0-9)\n", 0, 0, nullptr},
    {"  -c, --stdout                write on standard output\n", 0, 0, nullptr},
    {"  -d, --decompress            decompress\n", 0, 0, nullptr},
    {"  -f, --force                 force output file overwrite\n", 0, 0, nullptr},
    {"  -h, --help                  display this help and exit\n", 0, 0, nullptr},
    {"  -j, --rm                    remove source file(s)\n", 0, 0, nullptr},
    {"  -s, --squash                remove destination file if larger than source\n", 0, 0, nullptr},
    {"  -k, --keep                  keep source file(s) (default)\n", 0, 0, nullptr},
    {"  -n, --no-copy-stat          do not copy source file(s) attributes\n", 0, 0, nullptr},
    {"  -o FILE, --output=FILE      output file (only if 1 input file)\n", 0, 0, nullptr},
    {"  -q NUM, --quality=NUM       compression level (%d-%d)\n", 0, kMaxQuality, nullptr},
    {"  -t, --test                  test compressed file integrity\n", 0, 0, nullptr},
    {"  -v, --verbose               verbose mode\n", 0, 0, nullptr},
    {"  -w NUM, --lgwin=NUM         set LZ77 window size (0, %d-%d)\n", kMinWindow, kMaxWindow, nullptr},
    {INDENT "window size = 2**NUM - 16\n", 0, 0, nullptr},
    {INDENT "0 lets compressor choose the optimal value\n", 0, 0, nullptr},
    {"  --large_window=NUM          use incompatible large-window brotli\n", 0, 0, nullptr},
    {INDENT "bitstream with window size (0, %d-%d)\n", kMinWindow, kMaxLargeWindow, nullptr},
    {INDENT "WARNING: this format is not compatible\n", 0, 0, nullptr},
    {INDENT "with brotli RFC 7932 and may not be\n", 0, 0, nullptr},
    {INDENT "decodable with regular brotli decoders\n", 0, 0, nullptr},
    {"  -C B64, --comment=B64       set comment; argument is base64-decoded first;\n", 0, 0, nullptr},
    {INDENT "(maximal decoded length: %d)\n", static_cast<int>(kMaxComment), 0, nullptr},
    {INDENT "when decoding: check stream comment;\n", 0, 0, nullptr},
    {INDENT "when encoding: embed comment (fingerprint)\n", 0, 0, nullptr},
    {"  -D FILE, --dictionary=FILE  use FILE as raw (LZ77) dictionary\n", 0, 0, nullptr},
    {"  -K, --concatenated          allows concatenated brotli streams as input\n", 0, 0, nullptr},
    {"  -S SUF, --suffix=SUF        output file suffix (default:'%s')\n", 0, 0, ".br"},
    {"  -V, --version               display version and exit\n", 0, 0, nullptr},
    {"  -Z, --best                  use best compression level (11) (default)\n", 0, 0, nullptr},
    {"Simple options could be coalesced, i.e. '-9kf' is equivalent to '-9 -k -f'.\n", 0, 0, nullptr},
    {"With no FILE, or when FILE is -, read standard input.\n", 0, 0, nullptr},
    {"All arguments after '--' are treated as files.\n", 0, 0, nullptr},
};
#undef INDENT

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void show_help(FILE *out, const char *name) {
  fprintf(out, "Usage: %s [OPTION]... [FILE]...\n", program_name(name));
  for (const HelpLine &line : kHelp) {
    // The two-number call also serves lines with one or no %d, since printf ignores surplus
    // arguments.
    if (line.word)
      fprintf(out, line.text, line.word);
    else
      fprintf(out, line.text, line.first, line.second);
  }
}
#pragma GCC diagnostic pop

}  // namespace brotli_tool
