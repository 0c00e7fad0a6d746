// Process environment.
#pragma once

namespace plat {

// Sets an environment variable of the running process, replacing a value it
// had.  Returns 0, or -1 with errno set.
int setEnvironment(const char *name, const char *value);

}  // namespace plat
