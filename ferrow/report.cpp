// Diagnostics shared by the driver and the file input, and the end of a run.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "ferrow.h"
#include "report.h"

void print_system_error(const char *what, int err) { fprintf(stderr, "%s: %s\n", what, strerror(err)); }

int finish(int status) {
  bool failed = ferror(stdout) != 0;
  int err = failed ? EIO : 0;
  if (fflush(stdout) != 0) {
    failed = true;
    err = errno;
  }
  if (!failed) return status;
  fprintf(stderr, "ferrow: error writing standard output: %s\n", strerror(err));
  return status == EXIT_OK ? EXIT_INTERNAL : status;
}

void fatal(int status, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  exit(finish(status));
}
