// The encoder and decoder loops of a run, and their pure helpers.
#pragma once
#include <brotli/decode.h>

#include <cstdint>
#include <cstdio>

#include "files.h"
#include "settings.h"

namespace brotli_tool {

// Loads the dictionary and allocates the buffers.  Returns false after a
// message when the run cannot start.
bool prepare_run(RunState *r, const ToolSettings *s);

// Compress, or decompress and test, every input in turn, stopping at the
// first failure.  Return true when every file succeeded.
bool compress_all(RunState *r, const ToolSettings *s);
bool decompress_all(RunState *r, const ToolSettings *s);

// The window for an input of `length` bytes (-1: unknown) under the -w
// setting; sets *large when the large-window format is needed.
int choose_window(int lgwin, int64_t length, bool *large);
// A byte count as "%d B", KiB, MiB or GiB.
void print_size(FILE *out, uint64_t count);
// The decoder's error name without its "_ERROR_" prefix.
const char *error_name(BrotliDecoderErrorCode code);

}  // namespace brotli_tool
