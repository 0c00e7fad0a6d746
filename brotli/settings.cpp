/*
 * Resets a settings record to its defaults and prints formatted diagnostics to the stream held in
 * it, so say needs err set first, as set_defaults does.
 */
#include "settings.h"

#include <cstdarg>

namespace brotli_tool {

void set_defaults(ToolSettings *s, int argc, char **argv) {
  *s = ToolSettings{};
  // The assignment above already zeroed the comment bytes and skip positions.
  s->quality = kMaxQuality;
  s->lgwin = -1;
  s->verbose = 0;
  s->force = false;
  s->remove_source = false;
  s->squash = false;
  s->copy_times = true;
  s->to_stdout = false;
  s->test_only = false;
  s->decompress = false;
  s->concatenated = false;
  s->output = nullptr;
  s->dictionary = nullptr;
  s->suffix = ".br";
  s->comment_size = 0;
  s->positions_used = 0;
  s->inputs_named = 0;
  s->longest_name = 1;
  s->argc = argc;
  s->argv = argv;
  s->err = stderr;
}

void say(const ToolSettings *s, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(s->err, format, ap);
  va_end(ap);
}

}  // namespace brotli_tool
