#include "testsys.h"

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>

namespace testsys {

const bool kSystemCodePages = true;
const bool kLibxmlWideNames = true;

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

// Forward slashes throughout, so that tests may join names with "/" and
// take them apart there.
std::string makeTempDir(const char *prefix) {
  char base[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof base, base);
  if (n == 0 || n > MAX_PATH) return std::string();
  std::string root(base, n);
  for (char &c : root)
    if (c == '\\') c = '/';
  if (root.back() != '/') root += '/';
  unsigned long stamp = GetCurrentProcessId() * 7919ul + GetTickCount();
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string dir = root + prefix + std::to_string(stamp + attempt);
    if (_mkdir(dir.c_str()) == 0) return dir;
    if (errno != EEXIST) break;
  }
  return std::string();
}

// A descriptor is open when it still has a system handle behind it.
int openDescriptors() {
  int n = 0;
  for (int fd = 0; fd < 1024; fd++) n += _get_osfhandle(fd) != -1;
  return n;
}

const bool kHasFork = false;

int exitStatusInChild(int (*)(void *), void *) { return -1; }

}  // namespace testsys
