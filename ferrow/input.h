// The file input: reading one document, whole or streamed, reporting its
// first error, and resolving external entities.
#pragma once
#include <expat.h>

// Sets the parser's base to the input's name (none for standard input);
// ends the process with status 1 when memory runs out.
void set_input_base(XML_Parser parser, const char *name);
// Parses one input.  Returns 1 when it parsed to the end, 0 otherwise (the
// failure is reported).
int process_input(XML_Parser parser, const char *name, unsigned flags, int read_size);
void report_parse_error(XML_Parser parser, const char *name);
// Joins a system id to the directory of base.  Returns the path to use; when
// it had to be built, *buffer holds it and must be freed.
const char *resolve_entity_path(const char *base, const char *system_id, char **buffer);
