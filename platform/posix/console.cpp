#include "console.h"

#include <unistd.h>

namespace plat {

bool isConsole(FILE *stream) { return isatty(fileno(stream)) != 0; }

// POSIX streams never translate; nothing to switch.
int setBinaryMode(FILE *) { return 0; }

}  // namespace plat
