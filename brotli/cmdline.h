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

// One option: its letter (0 for none), its long name, whether it takes a
// value.  Long flags match exactly; long values match by leading part, the
// first row winning, so the order of the value rows matters.  The digits
// (quality) are not rows.
struct OptionRow {
  char letter;
  const char *name;
  ArgKind arg;
  OptId id;
};

inline constexpr OptionRow kOptions[] = {
    {'Z', "best",         ArgKind::flag,  OptId::best},
    {'K', "concatenated", ArgKind::flag,  OptId::concatenated},
    {'d', "decompress",   ArgKind::flag,  OptId::decompress},
    {'f', "force",        ArgKind::flag,  OptId::force},
    {'h', "help",         ArgKind::flag,  OptId::help},
    {'k', "keep",         ArgKind::flag,  OptId::keep},
    {'n', "no-copy-stat", ArgKind::flag,  OptId::no_copy_stat},
    {'j', "rm",           ArgKind::flag,  OptId::rm},
    {'s', "squash",       ArgKind::flag,  OptId::squash},
    {'c', "stdout",       ArgKind::flag,  OptId::to_stdout},
    {'t', "test",         ArgKind::flag,  OptId::test},
    {'v', "verbose",      ArgKind::flag,  OptId::verbose},
    {'V', "version",      ArgKind::flag,  OptId::version},
    {'C', "comment",      ArgKind::value, OptId::comment},
    {'D', "dictionary",   ArgKind::value, OptId::dictionary},
    {'w', "lgwin",        ArgKind::value, OptId::lgwin},
    {0,   "large_window", ArgKind::value, OptId::large_window},
    {'o', "output",       ArgKind::value, OptId::output},
    {'q', "quality",      ArgKind::value, OptId::quality},
    {'S', "suffix",       ArgKind::value, OptId::suffix},
};

}  // namespace brotli_tool
