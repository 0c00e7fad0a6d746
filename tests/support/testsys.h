// Small services of the unit tests that differ by platform, with a POSIX and
// a Windows body, so that the GoogleTest tables run on both.
#pragma once
#include <cstdio>
#include <string>

namespace testsys {

// A stream whose text a test reads back once the code under test wrote it.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture &) = delete;
  Capture &operator=(const Capture &) = delete;
  FILE *stream() { return f_; }
  // Closes the stream and returns everything written to it.
  std::string text();

 private:
  FILE *f_ = nullptr;
  char *buf_ = nullptr;
  size_t size_ = 0;
};

// Whether the code pages are the system's own (Windows), not the C
// library's converters: the two differ on a few undefined bytes.
extern const bool kSystemCodePages;

// Removes a variable from the process environment.
void unsetEnvironment(const char *name);

}  // namespace testsys
