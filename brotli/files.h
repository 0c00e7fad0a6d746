// Inputs and outputs of a run: the record of one compress, decompress or
// test run (the dictionary, the coder, the open streams and the per-file
// statistics), walking the input words, naming outputs, and opening and
// closing files with the overwrite, removal and time-copy rules.  codec.cpp
// streams the files through the coder.
#pragma once
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "fs.h"
#include "settings.h"

namespace brotli_tool {

constexpr size_t kBlockSize = 524288;
constexpr int64_t kMaxDictionary = 50331660;
constexpr uint64_t kMaxSizeHint = 1u << 30;

struct PreparedDeleter {
  void operator()(BrotliEncoderPreparedDictionary *d) const { BrotliEncoderDestroyPreparedDictionary(d); }
};
struct DecoderDeleter {
  void operator()(BrotliDecoderState *d) const { BrotliDecoderDestroyInstance(d); }
};
struct EncoderDeleter {
  void operator()(BrotliEncoderState *e) const { BrotliEncoderDestroyInstance(e); }
};
using EncoderPtr = std::unique_ptr<BrotliEncoderState, EncoderDeleter>;

enum class CommentState { waiting, comparing, matched, mismatch };

struct RunState {
  RunState() = default;
  RunState(const RunState &) = delete;
  RunState &operator=(const RunState &) = delete;
  ~RunState();  // closes what a failed path left open, without checks

  const ToolSettings *settings = nullptr;  // for the decoder callbacks
  std::unique_ptr<uint8_t[]> dictionary;
  size_t dictionary_size = 0;
  std::unique_ptr<BrotliEncoderPreparedDictionary, PreparedDeleter> prepared;
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder;
  std::string name;  // the derived output name
  std::unique_ptr<uint8_t[]> block;  // input block, then output block
  int position = 0;
  size_t skip_cursor = 0;
  bool naming_failed = false;
  const char *input_path = nullptr;   // nullptr: standard input
  int64_t input_length = -1;
  const char *output_path = nullptr;  // nullptr: standard output
  FILE *input = nullptr;
  FILE *output = nullptr;
  bool output_created = false;  // the named output was opened by this run
  bool output_regular = false;  // ... and is a regular file
  plat::FileStat input_identity;
  plat::FileStat dictionary_identity;
  std::vector<plat::FileStat> written;  // regular outputs of this run
  plat::FileStat stdout_identity;       // standard output, once written to as a regular file
  size_t available_in = 0;
  const uint8_t *next_in = nullptr;
  size_t available_out = 0;
  uint8_t *next_out = nullptr;
  uint64_t total_in = 0;
  uint64_t total_out = 0;
  clock_t start_time = 0;
  clock_t end_time = 0;
  CommentState comment_state = CommentState::matched;
  size_t comment_position = 0;

  uint8_t *input_block() const { return block.get(); }
  uint8_t *output_block() const { return block.get() + kBlockSize; }
};

// ---- inputs and outputs ----

// Size of the file at path, or -1 when it cannot be determined.
int64_t file_length(const char *path);
// Moves to the next input and chooses its output.  Returns false at the end
// of the inputs (also when an output name cannot be derived).
bool next_input(RunState *r, const ToolSettings *s);
bool open_streams(RunState *r, const ToolSettings *s);
bool close_streams(RunState *r, const ToolSettings *s, bool remove_input, bool remove_output);
// Whether a regular source gave fewer bytes than it held when opened (it
// was cut while being read); says so.
bool source_shrank(const RunState *r, const ToolSettings *s);
// A path as messages show it; standard streams are "con".
const char *display_name(const char *path);

enum class Naming { ok, empty, mismatch };
// The output name of `word`: compressing appends the suffix, decompressing
// and testing cut it off the end.
Naming derive_output_name(const char *word, const char *suffix, bool compressing, std::string *out);

}  // namespace brotli_tool
