// Stream mode and the walker: not built yet; both refuse.
#include "stream.h"

#include <cstdio>
#include <cstdlib>

void streamFile(LintState *, const char *) {
  fprintf(stderr, "quelder: --stream is not available in this build\n");
  exit(1);
}

void walkDocument(LintState *, xmlDocPtr) {
  fprintf(stderr, "quelder: --walker is not available in this build\n");
  exit(1);
}

void processNode(LintState *, xmlTextReaderPtr) {
  fprintf(stderr, "quelder: node processing is not available in this build\n");
  exit(1);
}
