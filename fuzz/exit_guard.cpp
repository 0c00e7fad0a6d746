#include "exit_guard.h"

#include <cstdlib>

namespace fuzz {
jmp_buf exitJump;
bool exitArmed = false;
}  // namespace fuzz

extern "C" [[noreturn]] void __real_exit(int status);

// Every call of exit in the program comes here; the fuzzer's own pass on.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (fuzz::exitArmed) {
    fuzz::exitArmed = false;
    longjmp(fuzz::exitJump, 1);
  }
  __real_exit(status);
}
