// SAX trace mode (--sax): a parse run for its callbacks only, each event
// printed as one trace line on standard output.
#pragma once

#include <libxml/parser.h>

struct LintState;

// The three handler tables; the file loop copies one over the parser
// context's handler and makes the state the context's user data.
extern const xmlSAXHandler saxQuietHandler;   // noOutput set: no callbacks
extern const xmlSAXHandler saxTraceHandler1;  // --sax1: SAX1 element events
extern const xmlSAXHandler saxTraceHandler2;  // otherwise: SAX2 element events

// The table the run's settings call for (noOutput, XML_PARSE_SAX1).
const xmlSAXHandler *saxHandlerFor(const LintState *state);

// One SAX pass over a file with the handler already installed in
// state->parserContext (or a streaming XML Schema validation when a schema
// was compiled). The outcome is recorded in state->exitStatus.
void saxPass(LintState *state, const char *fileName);
