#include "console.h"

#include <unistd.h>

namespace plat {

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
