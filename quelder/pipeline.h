// Tree mode: reading one document and the steps run on its tree.
#pragma once
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include "lint.h"

// One pass of tree mode over a file (none: the --auto document).
void processDocument(LintState *state, const char *fileName);

// Read with the state's parser context; none when the read failed (the
// status is set for a file that cannot be opened).
xmlDoc *readXmlDocument(LintState *state, const char *fileName);
xmlDoc *readHtmlDocument(LintState *state, const char *fileName);

void printXPathResult(LintState *state, xmlXPathObject *result);
