#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "values.h"

namespace plat {

void guardStandardStreams() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so the lowest free number is
    // this one.  Opened the other way round, standard input and output fail
    // every read or write with the same error as the closed descriptor.
    int got = open(nullDevice, fd == 1 ? O_RDONLY : O_WRONLY);
    if (got >= 0 && got != fd) close(got);
  }
}

bool isConsole(FILE *stream) { return isatty(fileno(stream)) != 0; }

// POSIX streams never translate; nothing to switch.
int setBinaryMode(FILE *) { return 0; }

void writeErrorUnbuffered(const char *text, size_t length) {
  while (length > 0) {
    ssize_t n = write(2, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace plat
