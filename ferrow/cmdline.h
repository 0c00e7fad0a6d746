// The command line of ferrow: the option scan, the usage and version texts.
#pragma once
#include <cstdio>

#include "ferrow.h"

enum class ParseCode { run, help, version, usage_error, bad_value };

void settings_defaults(Settings *s);
// Scans the arguments into *s.  For ParseCode::bad_value *message is the
// text to print with the system error text (errno is set).
ParseCode parse_command_line(Settings *s, int argc, char **argv, const char **message);
// The letters of the option table, in its order.
const char *option_letters();
// The most bytes that one streaming read may ask of the parser.
int max_read_size();
void print_usage(FILE *to, const char *argv0);
void print_version_info(const char *argv0);
