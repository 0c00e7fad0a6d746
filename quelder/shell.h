// The navigation shell (--shell): an interactive prompt that moves through a
// parsed document with XPath paths, lists, dumps, edits, validates and saves.
#pragma once

#include <cstdio>

#include <libxml/tree.h>

// Runs the shell on doc until exit, quit, bye or the end of standard input.
// Command output goes to `output` (standard output when null); the prompt
// always goes to standard output. The document stays the caller's; one
// loaded with "load" belongs to the shell and is freed here. Returns at once
// when doc or fileName is null or the shell's context cannot be made. The
// shell's messages never change the run's exit status.
void runShell(xmlDocPtr doc, const char *fileName, FILE *output);
