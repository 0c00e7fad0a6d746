// Resource loading: the --path directories and the loader every parser,
// reader and schema context uses.
#pragma once
#include <libxml/parser.h>

#include "lint.h"

// Adds the blank- or ";"-separated directories of text to state->paths.
void parsePaths(LintState *state, const char *text);

// The resource loader of every parser, reader and schema context; its
// context is the LintState.
xmlParserErrors lintResourceLoader(void *context, const char *url, const char *publicId,
                                   xmlResourceType type, xmlParserInputFlags flags,
                                   xmlParserInput **out);
