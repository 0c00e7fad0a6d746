// The timing helpers of --timing.
#pragma once
#include "lint.h"

// timerReport prints the formatted message and " took N ms" with the time
// since timerStart.
void timerStart(LintState *state);
void timerReport(LintState *state, const char *format, ...) LIBXML_ATTR_FORMAT(2, 3);

// True when a step timer applies: --timing with a single pass.
bool stepTiming(const LintState *state);
