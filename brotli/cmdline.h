// The command line of the brotli tool: option grammar, consistency checks,
// help text and the helpers they rely on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "settings.h"

namespace brotli_tool {

// Scans the argument words held in the settings into its fields.  Prints its
// own messages on the settings' error stream; returns the command to run.
RunCommand parse_command_line(ToolSettings *s);

// Reads 1 to 5 decimal digits (no leading zero unless the text is "0") within
// [low, high].  Returns true and stores the value when the text is accepted.
bool parse_number(const char *text, int low, int high, int *value);

// Decodes base64 text (blanks skipped, "-" and "_" accepted for "+" and "/")
// into at most `capacity` bytes.  Returns true and stores the decoded length
// when the text is valid and fits.
bool decode_comment(const char *text, uint8_t *out, size_t capacity, size_t *length);

// The program's name: the word after its last slash, then its last backslash.
const char *program_name(const char *argv0);

// Prints the help text for the named program.
void show_help(FILE *out, const char *name);

enum class OptId {
  best, concatenated, decompress, force, help, keep, no_copy_stat, rm, squash, to_stdout, test,
  verbose, version, comment, dictionary, lgwin, large_window, output, quality, suffix,
};
enum class ArgKind { flag, value };

// Options that may be given once: rows of one group share it (a second -k
// or -j, -d or -t, -w or --large_window is refused), and the quality digits
// count as the quality group.  `repeatable` rows may come again.
enum class Once {
  repeatable, quality, window, command, keep, squash, concatenated, comment, suffix, to_stdout,
  force, no_copy_stat, verbose, dictionary,
};

// One option: its letter (0 for none), its long name, whether it takes a
// value, its once group and the refusal of a second use (a format that may
// name the option with %s).  Long flags match exactly; long values match by
// leading part, the first row winning, so the order of the value rows
// matters.  The digits (quality) are not rows.
struct OptionRow {
  char letter;
  const char *name;
  ArgKind arg;
  OptId id;
  Once once;
  const char *refusal;
};

inline constexpr OptionRow kOptions[] = {
    {'Z', "best",         ArgKind::flag,  OptId::best,         Once::quality,      "quality already set"},
    {'K', "concatenated", ArgKind::flag,  OptId::concatenated, Once::concatenated, "argument -K / --concatenated already set"},
    {'d', "decompress",   ArgKind::flag,  OptId::decompress,   Once::command,      "command already set when parsing %s"},
    {'f', "force",        ArgKind::flag,  OptId::force,        Once::force,        "force output overwrite already set"},
    {'h', "help",         ArgKind::flag,  OptId::help,         Once::repeatable,   nullptr},
    {'k', "keep",         ArgKind::flag,  OptId::keep,         Once::keep,         "argument --rm / -j or --keep / -k already set"},
    {'n', "no-copy-stat", ArgKind::flag,  OptId::no_copy_stat, Once::no_copy_stat, "argument --no-copy-stat / -n already set"},
    {'j', "rm",           ArgKind::flag,  OptId::rm,           Once::keep,         "argument --rm / -j or --keep / -k already set"},
    {'s', "squash",       ArgKind::flag,  OptId::squash,       Once::squash,       "argument --squash / -s already set"},
    {'c', "stdout",       ArgKind::flag,  OptId::to_stdout,    Once::to_stdout,    "write to standard output already set"},
    {'t', "test",         ArgKind::flag,  OptId::test,         Once::command,      "command already set when parsing %s"},
    {'v', "verbose",      ArgKind::flag,  OptId::verbose,      Once::verbose,      "argument --verbose / -v already set"},
    {'V', "version",      ArgKind::flag,  OptId::version,      Once::repeatable,   nullptr},
    {'C', "comment",      ArgKind::value, OptId::comment,      Once::comment,      "comment already set"},
    {'D', "dictionary",   ArgKind::value, OptId::dictionary,   Once::dictionary,   "dictionary path already set"},
    {'w', "lgwin",        ArgKind::value, OptId::lgwin,        Once::window,       "lgwin parameter already set"},
    {0,   "large_window", ArgKind::value, OptId::large_window, Once::window,       "lgwin parameter already set"},
    {'o', "output",       ArgKind::value, OptId::output,       Once::repeatable,   nullptr},
    {'q', "quality",      ArgKind::value, OptId::quality,      Once::quality,      "quality already set"},
    {'S', "suffix",       ArgKind::value, OptId::suffix,       Once::suffix,       "suffix already set"},
};

}  // namespace brotli_tool
