// Prints what the platform layer reports about this process's standard
// streams and about the paths named on the command line, for the tables.
#include <cstdio>
#include <cstring>

#include "console.h"
#include "fs.h"
#include "values.h"

// Answers one question about the platform layer per run, chosen by the first argument, and prints
// the answer as plain words a test can compare. Exit code 0 means the question was answered, 1
// that writing to the null device failed, and 2 that a file to compare could not be examined or
// the usage was wrong. File kinds are turned into words by kindName.
static const char *kindName(plat::FileKind k) {
  switch (k) {
    case plat::FileKind::none: return "none";
    case plat::FileKind::regular: return "regular";
    case plat::FileKind::directory: return "directory";
    case plat::FileKind::link: return "link";
    case plat::FileKind::fifo: return "fifo";
    case plat::FileKind::block: return "block";
    case plat::FileKind::character: return "character";
    case plat::FileKind::socket: return "socket";
    case plat::FileKind::other: return "other";
  }
  return "?";
}

int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], "console") == 0) {
    // report on stderr too, so that a case can redirect stdout elsewhere
    fprintf(stderr, "stdin %s\nstdout %s\nstderr %s\n", plat::isConsole(stdin) ? "console" : "redirected",
            plat::isConsole(stdout) ? "console" : "redirected", plat::isConsole(stderr) ? "console" : "redirected");
    return 0;
  }
  if (argc > 2 && strcmp(argv[1], "same") == 0) {
    plat::FileStat a, b;
    if (plat::statPath(argv[2], &a) != 0 || plat::statPath(argv[3], &b) != 0) return 2;
    printf("%s\n", plat::sameFile(a, b) ? "same" : "different");
    return 0;
  }
  // Compares descriptor 0 itself with a path, so a case can redirect a file to standard input and
  // ask whether both are one file.
  if (argc > 2 && strcmp(argv[1], "same-stdin") == 0) {
    plat::FileStat a, b;
    if (plat::statFd(0, &a) != 0 || plat::statPath(argv[2], &b) != 0) return 2;
    printf("%s\n", plat::sameFile(a, b) ? "same" : "different");
    return 0;
  }
  if (argc > 2 && strcmp(argv[1], "kind") == 0) {
    for (int i = 2; i < argc; i++) {
      plat::FileStat st;
      int rf = plat::statPath(argv[i], &st);
      const char *followed = rf == 0 ? kindName(st.kind) : "missing";
      // The second lookup does not follow a link, so a link to a folder prints "directory link"
      // and a dangling one "missing link". A missing path is an answer here, and the exit code
      // stays 0.
      int rl = plat::statLink(argv[i], &st);
      printf("%s %s %s\n", argv[i], followed, rl == 0 ? kindName(st.kind) : "missing");
    }
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "null") == 0) {
    FILE *f = fopen(plat::nullDevice, "wb");
    // The close is checked too, since buffered text may not reach the device until then.
    if (!f || fputs("discarded", f) < 0 || fclose(f) != 0) return 1;
    printf("%s\n", plat::nullDevice);
    return 0;
  }
  fprintf(stderr, "usage: probe console|same A B|same-stdin A|kind PATH...|null\n");
  return 2;
}
