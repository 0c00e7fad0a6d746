// The option table of quelder and its checks, the usage and version texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lint.h"

// Applies the option table to the state.  Returns 0, or 1 when the run must
// end with status 1 (usage shown, or a bad numeric value reported).
int parseLintOptions(LintState *state, int argc, char **argv);

// 1 when the argument is an option that consumes the next argument.
int optionTakesValue(const char *arg);

// Reads a numeric option value (decimal digits only, all consumed) within
// [low, high] as a 64-bit number.  Prints the message and returns -1 on error.
int readLintNumber(FILE *err, const char *name, const char *value, uint64_t low,
                   uint64_t high, uint64_t *out);

// The names of the option table, in order (none past the end), and whether
// an argument names an option.
const char *lintOptionName(size_t index);
// The same option as a user types it ("--noout", "-o"), for the completions
// and the manual check; the text lasts until the next call.
const char *lintOptionWord(size_t index);
int isLintOption(const char *arg);

// Prints the option-combination warnings; changes nothing but repeatCount
// (forced to 1 with --shell).
void checkLintOptions(LintState *state);

void printVersion(FILE *stream, const char *programName);
void printUsage(FILE *stream, const char *programName);
