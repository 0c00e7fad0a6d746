// The run of quelder: defaults, start-up, the file loop and the end step.
#pragma once
#include "lint.h"

// Sets every field to its default (the record must be zeroed or fresh).
void initLintState(LintState *state);

// The whole run; returns the process exit status.
int lintMain(int argc, char **argv);
