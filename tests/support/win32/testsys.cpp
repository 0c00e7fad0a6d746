#include "testsys.h"

#include <cstdlib>

namespace testsys {

const bool kSystemCodePages = true;

// No memory streams here: a temporary file that goes when it is closed.
Capture::Capture() { f_ = tmpfile(); }

Capture::~Capture() {
  if (f_) fclose(f_);
}

std::string Capture::text() {
  std::string out;
  if (!f_) return out;
  fflush(f_);
  rewind(f_);
  char block[4096];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f_)) > 0) out.append(block, n);
  fclose(f_);
  f_ = nullptr;
  return out;
}

// An empty value removes the variable from the environment.
void unsetEnvironment(const char *name) { _putenv_s(name, ""); }

}  // namespace testsys
