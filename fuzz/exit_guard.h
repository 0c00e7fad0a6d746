// Code under test that ends the process on a fatal input (exit) returns to
// the fuzz target instead: the target links with -Wl,--wrap=exit and runs
// the code inside guardedRun.  Only plain records may be live in between,
// since the jump skips destructors.
#pragma once
#include <csetjmp>

namespace fuzz {

extern jmp_buf exitJump;
extern bool exitArmed;

// Runs fn(); returns false when it called exit.
template <class Fn>
bool guardedRun(Fn fn) {
  if (setjmp(exitJump) != 0) {
    exitArmed = false;
    return false;
  }
  exitArmed = true;
  fn();
  exitArmed = false;
  return true;
}

}  // namespace fuzz
