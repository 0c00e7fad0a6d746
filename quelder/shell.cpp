// The navigation shell: not built yet; it refuses.
#include "shell.h"

#include <cstdlib>

void runShell(LintState *, xmlDocPtr, const char *, FILE *) {
  fprintf(stderr, "quelder: --shell is not available in this build\n");
  exit(1);
}
