#include "testsys.h"

#include <cstdlib>

namespace testsys {

const bool kSystemCodePages = false;

Capture::Capture() { f_ = open_memstream(&buf_, &size_); }

Capture::~Capture() {
  if (f_) fclose(f_);
  free(buf_);
}

std::string Capture::text() {
  if (f_) fclose(f_);
  f_ = nullptr;
  return std::string(buf_ ? buf_ : "", size_);
}

void unsetEnvironment(const char *name) { unsetenv(name); }

}  // namespace testsys
