// Entry points of the stream, walker, SAX and shell modes, until those modes
// are merged in; each refuses with a message.
#pragma once
#include "lint.h"

void streamFile(LintState *state, const char *fileName);
void walkDocument(LintState *state, xmlDoc *doc);
void saxPass(LintState *state, const char *fileName);
const xmlSAXHandler *saxHandlerFor(const LintState *state);
void runShell(xmlDoc *doc, const char *fileName, FILE *output);
