// The timing helpers of --timing: a wall-clock reading at the start of a
// step, and the report of the time it took.
#include "timing.h"

#include <chrono>
#include <cstdarg>

namespace {

LintTime wallClock() {
  using namespace std::chrono;
  long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return LintTime{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
}

}  // namespace

void timerStart(LintState *s) { s->timerBegin = wallClock(); }

void timerReport(LintState *s, const char *format, ...) {
  s->timerEnd = wallClock();
  long ms = (s->timerEnd.seconds - s->timerBegin.seconds) * 1000 +
            (s->timerEnd.microseconds - s->timerBegin.microseconds) / 1000;
  va_list ap;
  va_start(ap, format);
  vfprintf(s->errorStream, format, ap);
  va_end(ap);
  fprintf(s->errorStream, " took %ld ms\n", ms);
}

bool stepTiming(const LintState *s) {
  return (s->appOptions & LINT_TIMING) && s->repeatCount == 1;
}
