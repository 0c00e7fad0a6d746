// brotli: compresses, decompresses and tests Brotli streams.  Also started
// as unbrotli (decompress) and brcat (decompress to standard output).
#include <cerrno>
#include <cstring>

#include "cmdline.h"
#include "codec.h"
#include "console.h"
#include "files.h"

using namespace brotli_tool;

// Runs the compress, decompress or test command.  Returns the exit status.
static int run(ToolSettings *s, RunCommand command) {
  RunState r;
  if (!prepare_run(&r, s)) return exit_failure;
  const bool ok = command == RunCommand::compress ? compress_all(&r, s) : decompress_all(&r, s);
  return ok && !r.naming_failed ? exit_ok : exit_failure;
}

int main(int argc, char **argv) {
  plat::guardStandardStreams();
  ToolSettings s;
  set_defaults(&s, argc, argv);
  const char *name = argc > 0 && argv[0] ? argv[0] : "brotli";
  const RunCommand command = parse_command_line(&s);
  int status = exit_failure;
  switch (command) {
    case RunCommand::compress:
    case RunCommand::decompress:
    case RunCommand::test:
      status = run(&s, command);
      break;
    case RunCommand::version:
      printf("brotli %d.%d.%d\n", 1, 2, 1);
      status = exit_ok;
      break;
    case RunCommand::help:
      show_help(stdout, name);
      status = exit_ok;
      break;
    case RunCommand::reject:
      show_help(stderr, name);
      status = exit_failure;
      break;
  }
  // Whatever went to standard output must have arrived.  Once the flush
  // succeeded nothing is pending, so a close that only finds no descriptor
  // (standard output closed by the caller, never written) is no failure.
  bool written = fflush(stdout) == 0 && !ferror(stdout);
  if (written && fclose(stdout) != 0 && errno != EBADF) written = false;
  if (!written && status == exit_ok) {
    say(&s, "failed to write output [%s]: %s\n", display_name(nullptr), strerror(errno));
    status = exit_failure;
  }
  return status;
}
