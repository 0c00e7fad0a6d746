// The settings record of the brotli tool, filled once from the command line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace brotli_tool {

constexpr int kMaxQuality = 11;
constexpr int kMinWindow = 10;
constexpr int kMaxWindow = 24;
constexpr int kMaxLargeWindow = 30;
constexpr size_t kMaxComment = 80;
constexpr size_t kMaxPositions = 24;

// Exit statuses.
enum ExitStatus { exit_ok = 0, exit_failure = 1 };

enum class RunCommand { compress, decompress, test, help, version, reject };

struct ToolSettings {
  int quality;
  int lgwin;  // -1 or 0: chosen from the input's length
  int verbose;
  bool force;
  bool remove_source;
  bool squash;
  bool copy_times;
  bool to_stdout;
  bool test_only;
  bool decompress;
  bool concatenated;
  const char *output;      // nullptr: none
  const char *dictionary;  // nullptr: none
  const char *suffix;
  uint8_t comment[kMaxComment];
  size_t comment_size;  // 0: no comment
  // Words that are not inputs (options, their arguments, empty words), in
  // increasing order; `positions_used` entries are valid.
  int skip_positions[kMaxPositions];
  size_t positions_used;
  int inputs_named;
  size_t longest_name;
  int argc;
  char **argv;
  FILE *err;  // where diagnostics go
};

// Fills every field with its default; the argument words are taken as given.
void set_defaults(ToolSettings *s, int argc, char **argv);

// Diagnostics: printf-style text to the settings' error stream, as given.
void say(const ToolSettings *s, const char *format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace brotli_tool
