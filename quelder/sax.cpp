// SAX trace mode: not built yet; the pass refuses.
#include "sax.h"

#include <cstdio>
#include <cstdlib>

const xmlSAXHandler saxQuietHandler = {};
const xmlSAXHandler saxTraceHandler1 = {};
const xmlSAXHandler saxTraceHandler2 = {};

const xmlSAXHandler *saxHandlerFor(const LintState *) { return &saxQuietHandler; }

void saxPass(LintState *, const char *) {
  fprintf(stderr, "quelder: --sax is not available in this build\n");
  exit(1);
}
