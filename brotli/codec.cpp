// The encoder and decoder loops over fixed blocks, the dictionary, the
// comment metadata block and the per-file statistics.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "codec.h"
#include "console.h"
#include "files.h"

namespace brotli_tool {

namespace {

// Lets a unique_ptr close the dictionary file on every way out of load_dictionary.
struct FileCloser {
  void operator()(FILE *f) const { fclose(f); }
};

// Loads the whole file as raw bytes into the run state and, for compression, builds the encoder's
// prepared form from them. Either a message is printed and false returned, or the dictionary
// serves every input of the run.
bool load_dictionary(RunState *r, const ToolSettings *s) {
  const char *path = s->dictionary;
  std::unique_ptr<FILE, FileCloser> f(fopen(path, "rb"));
  if (!f) {
    say(s, "failed to open dictionary file [%s]: %s\n", path, strerror(errno));
    return false;
  }
  // A failed stat does not stop the run; the identity falls back to an empty one.
  if (plat::statStream(f.get(), &r->dictionary_identity) != 0) r->dictionary_identity = plat::FileStat{};
  const int64_t size = file_length(path);
  if (size == -1) {
    say(s, "could not get size of dictionary file [%s]", path);
    return false;
  }
  if (size > kMaxDictionary) {
    say(s, "dictionary [%s] is larger than maximum allowed: %d\n", path, static_cast<int>(kMaxDictionary));
    return false;
  }
  const size_t n = static_cast<size_t>(size);
  // An empty file still gets one byte of storage; new_decoder tells from the pointer, not from the
  // size, whether a dictionary is loaded.
  r->dictionary.reset(new (std::nothrow) uint8_t[n > 0 ? n : 1]);
  if (!r->dictionary) {
    say(s, "could not read dictionary: out of memory\n");
    return false;
  }
  // A file that ends early makes fread fall short without setting errno, so clearing it keeps an
  // older error out of the message.
  errno = 0;
  if (fread(r->dictionary.get(), 1, n, f.get()) != n) {
    say(s, "failed to read dictionary [%s]: %s\n", path, strerror(errno));
    return false;
  }
  r->dictionary_size = n;
  // Decoders take the raw bytes directly, so the costly preparation is left out for decompress and
  // test.
  if (s->decompress || s->test_only) return true;
  r->prepared.reset(BrotliEncoderPrepareDictionary(BROTLI_SHARED_DICTIONARY_RAW, n, r->dictionary.get(),
                                                   BROTLI_MAX_QUALITY, nullptr, nullptr, nullptr));
  if (!r->prepared) {
    say(s, "failed to prepare dictionary [%s]\n", path);
    return false;
  }
  return true;
}

// Marks the input block as used up and the output block as free, and restarts the counts for one
// input file. The clock is read for verbose runs, where print_progress shows it.
void reset_buffers(RunState *r, const ToolSettings *s) {
  r->available_in = 0;
  r->next_in = r->input_block();
  r->available_out = kBlockSize;
  r->next_out = r->output_block();
  r->total_in = 0;
  r->total_out = 0;
  if (s->verbose) r->start_time = clock();
}

// Reads the next input block.  Returns false after a message on a read error.
bool fill_input(RunState *r, const ToolSettings *s) {
  // Overwrites the block from its start, so the caller must have used up the earlier input. A
  // short or empty read at the end of the file still returns true.
  r->next_in = r->input_block();
  r->available_in = fread(r->input_block(), 1, kBlockSize, r->input);
  r->total_in += r->available_in;
  if (ferror(r->input)) {
    say(s, "failed to read input [%s]: %s\n", display_name(r->input_path), strerror(errno));
    return false;
  }
  return true;
}

// Writes what the output block holds (nothing when testing) and gives the
// whole block back.  Returns false after a message on a write error.
bool drain_output(RunState *r, const ToolSettings *s) {
  const size_t n = static_cast<size_t>(r->next_out - r->output_block());
  // Bytes are counted before the test-only exit, so a verbose test reports the real decoded size.
  r->total_out += n;
  r->next_out = r->output_block();
  r->available_out = kBlockSize;
  if (n == 0 || s->test_only) return true;
  if (fwrite(r->output_block(), 1, n, r->output) != n) {
    say(s, "failed to write output [%s]: %s\n", display_name(r->output_path), strerror(errno));
    return false;
  }
  return true;
}

// The time comes from clock(), which by the C standard measures processor time rather than elapsed
// time. The caller must have set end_time, and adds the end of the line itself.
void print_progress(const RunState *r, const ToolSettings *s) {
  say(s, "[%s]: ", display_name(r->input_path));
  print_size(s->err, r->total_in);
  say(s, " -> ");
  print_size(s->err, r->total_out);
  say(s, " in %1.2f sec", static_cast<double>(r->end_time - r->start_time) / CLOCKS_PER_SEC);
}

// Streams the current input through the encoder.  Returns true when the
// stream was finished and written.
bool compress_one(RunState *r, const ToolSettings *s, BrotliEncoderState *encoder) {
  reset_buffers(r, s);
  // The comment goes out before any file data reaches the encoder, which places its metadata block
  // at the front of the stream.
  bool metadata_pending = s->comment_size > 0;
  bool at_end = false;
  for (;;) {
    // at_end keeps the loop from reading again while the encoder still needs calls to finish. If
    // the file length is an exact multiple of the block, the last full read does not set feof; the
    // next one returns 0 bytes and does.
    if (r->available_in == 0 && !at_end) {
      if (!fill_input(r, s)) return false;
      at_end = feof(r->input) != 0;
    }
    if (metadata_pending) {
      // A separate count and pointer are passed, so file data already in the input block waits
      // untouched for the next turn. The call is made once, with the whole output block free, and
      // any remainder counts as failure.
      size_t left = s->comment_size;
      const uint8_t *next = s->comment;
      if (!BrotliEncoderCompressStream(encoder, BROTLI_OPERATION_EMIT_METADATA, &left, &next, &r->available_out,
                                       &r->next_out, nullptr) ||
          left != 0) {
        say(s, "failed to emit metadata [%s]\n", display_name(r->input_path));
        return false;
      }
      metadata_pending = false;
    } else {
      // Once finishing has begun, the encoder must get the same operation until it is done; at_end
      // never goes back to false, which ensures that.
      BrotliEncoderOperation op = at_end ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
      if (!BrotliEncoderCompressStream(encoder, op, &r->available_in, &r->next_in, &r->available_out, &r->next_out,
                                       nullptr)) {
        say(s, "failed to compress data [%s]\n", display_name(r->input_path));
        return false;
      }
    }
    // Writing when the block is full keeps the writes to whole blocks; the remainder goes out
    // after the encoder reports that it has finished.
    if (r->available_out == 0 && !drain_output(r, s)) return false;
    if (BrotliEncoderIsFinished(encoder)) {
      if (!drain_output(r, s)) return false;
      if (s->verbose) {
        r->end_time = clock();
        say(s, "Compressed ");
        print_progress(r, s);
        say(s, "\n");
      }
      return true;
    }
  }
}

// Replaces any decoder the run state holds, since one instance decodes one stream. It is called
// for each input and again for each further stream in an input.
bool new_decoder(RunState *r, const ToolSettings *s) {
  r->decoder.reset(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!r->decoder) {
    say(s, "out of memory\n");
    return false;
  }
  // Large-window streams are accepted without the user having to ask for them.
  BrotliDecoderSetParameter(r->decoder.get(), BROTLI_DECODER_PARAM_LARGE_WINDOW, 1u);
  // The decoder refers to these bytes without taking ownership, so the run state must keep them
  // until the decoder is gone.
  if (r->dictionary)
    BrotliDecoderAttachDictionary(r->decoder.get(), BROTLI_SHARED_DICTIONARY_RAW, r->dictionary_size,
                                  r->dictionary.get());
  return true;
}

// Called by the decoder at the start of a metadata block, with the run state as `opaque`. The
// first block decides: a different size is a mismatch at once, and later blocks are ignored
// because the state is no longer waiting.
void comment_block_start(void *opaque, size_t size) {
  RunState *r = static_cast<RunState *>(opaque);
  if (r->comment_state != CommentState::waiting) return;
  if (size == r->settings->comment_size) {
    r->comment_position = 0;
    r->comment_state = CommentState::comparing;
  } else {
    r->comment_state = CommentState::mismatch;
  }
}

// A block may arrive in pieces, so comment_position carries over between calls. For a comment of 5
// bytes delivered as 3 and 2, the state stays comparing at position 3 and becomes matched at 5.
void comment_block_data(void *opaque, const uint8_t *data, size_t size) {
  RunState *r = static_cast<RunState *>(opaque);
  if (r->comment_state != CommentState::comparing) return;
  const ToolSettings *s = r->settings;
  for (size_t i = 0; i < size; i++) {
    if (r->comment_position >= s->comment_size || data[i] != s->comment[r->comment_position]) {
      r->comment_state = CommentState::mismatch;
      return;
    }
    r->comment_position++;
  }
  if (r->comment_position == s->comment_size) r->comment_state = CommentState::matched;
}

// Returns false so that callers can report and fail in one statement.
bool corrupt(const RunState *r, const ToolSettings *s, const char *reason) {
  say(s, "corrupt input [%s]\n", display_name(r->input_path));
  if (s->verbose) say(s, "reason: %s\n", reason);
  return false;
}

// After the end of a stream: whether more input follows.  Reads one byte
// when the block is used up.  Returns false after a message on a read error.
bool more_input(RunState *r, const ToolSettings *s, bool *more) {
  if (r->available_in == 0) {
    // A stream can end exactly where the block does, before feof is set, so a real read is needed
    // to find out. The byte is kept and counted, and becomes the first input of the next stream.
    const size_t got = fread(r->input_block(), 1, 1, r->input);
    if (ferror(r->input)) {
      say(s, "failed to read input [%s]: %s\n", display_name(r->input_path), strerror(errno));
      return false;
    }
    r->next_in = r->input_block();
    r->available_in = got;
    r->total_in += got;
  }
  *more = r->available_in > 0;
  return true;
}

// Streams the current input through the decoder, checking the comment.
// Returns true when every stream decoded and the data was written.
bool decompress_one(RunState *r, const ToolSettings *s) {
  // Callbacks are installed when a comment is expected; otherwise the state starts as matched, so
  // the final check passes. The caller must have created the decoder.
  if (s->comment_size > 0) {
    r->comment_state = CommentState::waiting;
    BrotliDecoderSetMetadataCallbacks(r->decoder.get(), comment_block_start, comment_block_data, r);
  } else {
    r->comment_state = CommentState::matched;
  }
  reset_buffers(r, s);
  // Starting with this result makes the first turn read a block before the decoder is called.
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  for (;;) {
    // Checked before the switch, so output from the call that found the mismatch is not written.
    if (r->comment_state == CommentState::mismatch) return corrupt(r, s, "comment mismatch");
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // The decoder wants more although the file has ended. An empty file gets here on the
        // second turn, after a read of 0 bytes.
        if (feof(r->input)) return corrupt(r, s, "truncated input");
        if (!fill_input(r, s)) return false;
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        if (!drain_output(r, s)) return false;
        break;
      case BROTLI_DECODER_RESULT_SUCCESS: {
        // The last output is written before looking for more input, so the next stream starts with
        // a free block.
        if (!drain_output(r, s)) return false;
        bool more = false;
        if (!more_input(r, s, &more)) return false;
        if (more && !s->concatenated) return corrupt(r, s, "extra input");
        if (more) {
          if (s->verbose) say(s, "extra input\n");
          // The buffers are not reset: the new decoder continues at next_in, on bytes that follow
          // the finished stream, and the totals cover all streams of the file.
          if (!new_decoder(r, s)) return false;
          break;
        }
        if (s->verbose) {
          r->end_time = clock();
          say(s, "Decompressed ");
          print_progress(r, s);
          say(s, "\n");
        }
        // A state still waiting or comparing means that the whole comment never arrived, which is
        // a mismatch too.
        if (r->comment_state != CommentState::matched) return corrupt(r, s, "comment mismatch");
        return true;
      }
      case BROTLI_DECODER_RESULT_ERROR: {
        // The code has to be read while this decoder exists; decompress_all releases it after the
        // return.
        BrotliDecoderErrorCode code = BrotliDecoderGetErrorCode(r->decoder.get());
        say(s, "corrupt input [%s]\n", display_name(r->input_path));
        if (s->verbose) say(s, "reason: %s (%d)\n", error_name(code), static_cast<int>(code));
        return false;
      }
    }
    result = BrotliDecoderDecompressStream(r->decoder.get(), &r->available_in, &r->next_in, &r->available_out,
                                           &r->next_out, nullptr);
  }
}

}  // namespace

// Must succeed before compress_all or decompress_all runs. It keeps the settings pointer for the
// comment callbacks, so the settings must outlive the run.
bool prepare_run(RunState *r, const ToolSettings *s) {
  r->settings = s;
  if (s->dictionary && !load_dictionary(r, s)) return false;
  r->name.reserve(s->longest_name + strlen(s->suffix) + 1);
  // One allocation serves as both the input and the output block.
  r->block.reset(new (std::nothrow) uint8_t[2 * kBlockSize]);
  if (!r->block) {
    say(s, "out of memory\n");
    return false;
  }
  return true;
}

// With no size given, picks the smallest window that holds the whole input: for 100000 bytes, 2^16
// - 16 = 65520 is too small and 2^17 - 16 = 131056 is enough, so 17. A negative length means
// unknown and gives kMaxWindow, as does a very long input. *large becomes true just for a
// requested size above kMaxWindow.
int choose_window(int lgwin, int64_t length, bool *large) {
  *large = false;
  if (lgwin <= 0) {
    if (length < 0) return kMaxWindow;
    for (int w = kMinWindow; w <= kMaxWindow; w++)
      if ((int64_t{1} << w) - 16 >= length) return w;
    return kMaxWindow;
  }
  if (lgwin > kMaxWindow) *large = true;
  return lgwin;
}

void print_size(FILE *out, uint64_t count) {
  if (count < 1024)
    fprintf(out, "%d B", static_cast<int>(count));
  else if (count < 1048576)
    fprintf(out, "%0.3f KiB", static_cast<double>(count) / 1024);
  else if (count < 1073741824)
    fprintf(out, "%0.3f MiB", static_cast<double>(count) / 1048576);
  else
    fprintf(out, "%0.3f GiB", static_cast<double>(count) / 1073741824);
}

const char *error_name(BrotliDecoderErrorCode code) {
  const char *name = BrotliDecoderErrorString(code);
  // Drops the common prefix, so "_ERROR_X" becomes "X"; a name that is nothing but the prefix
  // stays whole.
  if (strlen(name) > 7 && strncmp(name, "_ERROR_", 7) == 0) return name + 7;
  return name;
}

// Gives each input a new encoder and stops at the first failure, leaving later inputs unprocessed.
// True means that next_input had no more to offer.
bool compress_all(RunState *r, const ToolSettings *s) {
  for (;;) {
    if (!next_input(r, s)) return true;
    EncoderPtr encoder(BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
    if (!encoder) {
      say(s, "out of memory\n");
      return false;
    }
    // Parameters and the dictionary must be set before the first compression call, so this is done
    // ahead of compress_one.
    BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, static_cast<uint32_t>(s->quality));
    bool large = false;
    const int window = choose_window(s->lgwin, r->input_length, &large);
    if (large) BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LARGE_WINDOW, 1u);
    BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, static_cast<uint32_t>(window));
    // An unknown or zero length gives no hint; a larger one is capped before it is narrowed to 32
    // bits.
    if (r->input_length > 0) {
      const uint64_t hint = std::min(static_cast<uint64_t>(r->input_length), kMaxSizeHint);
      BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT, static_cast<uint32_t>(hint));
    }
    if (r->prepared) BrotliEncoderAttachPreparedDictionary(encoder.get(), r->prepared.get());
    bool ok = open_streams(r, s);
    // Compressed bytes are not sent to a terminal unless forced. Here the streams are already
    // open, so they are closed with the source kept.
    if (ok && !r->output_path && !s->force && plat::isConsole(stdout)) {
      say(s, "Use -h help. Use -f to force output to a terminal.\n");
      encoder.reset();
      close_streams(r, s, false, true);
      return false;
    }
    if (ok) ok = compress_one(r, s, encoder.get()) && !source_shrank(r, s);
    encoder.reset();
    bool closed;
    // An output of equal size is discarded too. The source is kept even with --rm, and the run
    // goes on to the next input, as this is not a failure.
    if (ok && s->squash && r->total_out >= r->total_in) {
      if (s->verbose) say(s, "Output is larger than input\n");
      closed = close_streams(r, s, false, true);
    } else {
      // The source may be removed after success alone, and the output is given up on failure.
      closed = close_streams(r, s, ok && s->remove_source, !ok);
    }
    if (!closed || !ok) return false;
  }
}

// Follows the same cycle as compress_all, with the decoder held in the run state because
// decompress_one may replace it between joined streams.
bool decompress_all(RunState *r, const ToolSettings *s) {
  for (;;) {
    if (!next_input(r, s)) return true;
    if (!new_decoder(r, s)) return false;
    bool ok = open_streams(r, s);
    if (ok && !r->input_path && !s->force && plat::isConsole(stdin)) {
      say(s, "Use -h help. Use -f to force input from a terminal.\n");
      // Failing through `ok` instead of returning lets the shared code below release the decoder
      // and close the streams.
      ok = false;
    }
    if (ok) ok = decompress_one(r, s);
    r->decoder.reset();
    const bool closed = close_streams(r, s, ok && s->remove_source, !ok);
    if (!closed || !ok) return false;
  }
}

}  // namespace brotli_tool
