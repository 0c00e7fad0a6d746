// Stream mode (--stream) and the walker (--walker): documents visited node by
// node through the library's text reader, with --debug lines and --pattern
// matching checked two ways (direct match and streaming matcher).
#pragma once

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

struct LintState;

// Streams one file through a text reader, validating as asked; one pass.
// The outcome is recorded in state->exitStatus.
void streamFile(LintState *state, const char *fileName);

// Walks a tree the pipeline has built, through a reader over the document.
// The outcome is recorded in state->exitStatus.
void walkDocument(LintState *state, xmlDocPtr doc);

// The per-node step shared by both modes: the --debug line and the pattern
// checks for the reader's current node.
void processNode(LintState *state, xmlTextReaderPtr reader);
