/*
 * Turns down the stream, walker, SAX and shell modes: the three calls given the run's state also
 * set exit status 1, the shell only prints to stderr.
 */
#include "modes_pending.h"

static void refuse(LintState *s, const char *mode) {
  fprintf(s->errorStream, "%s is not available in this build\n", mode);
  s->exitStatus = 1;
}

void streamFile(LintState *s, const char *) { refuse(s, "--stream"); }
void walkDocument(LintState *s, xmlDoc *) { refuse(s, "--walker"); }
void saxPass(LintState *s, const char *) { refuse(s, "--sax"); }
const xmlSAXHandler *saxHandlerFor(const LintState *) { return nullptr; }
void runShell(xmlDoc *, const char *, FILE *) { fprintf(stderr, "--shell is not available in this build\n"); }
