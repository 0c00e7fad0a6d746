/*
 * Sets one environment variable; an empty value removes it, as _putenv_s does.
 */
#include "env.h"

#include <cerrno>
#include <cstdlib>

namespace plat {

int setEnvironment(const char *name, const char *value) {
  errno_t e = _putenv_s(name, value);
  if (e == 0) return 0;
  errno = e;
  return -1;
}

}  // namespace plat
