/*
 * Sets a variable in the process environment, replacing an existing value.
 */
#include "env.h"

#include <cstdlib>

namespace plat {

int setEnvironment(const char *name, const char *value) { return setenv(name, value, 1); }

}  // namespace plat
