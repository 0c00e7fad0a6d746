// Pieces of the interpreter (driver.cpp) that the main program (lua.cpp) and
// the interactive loop share.
#pragma once
#include <lua.hpp>

#include "options.h"

// Exit statuses.
enum exit_status { exit_ok = 0, exit_failure = 1 };

struct lua_settings {
  const char *program_name;  // prefix of messages; none inside the loop
  lua_scan scan;
  const char *(*env_lookup)(const char *name);
};

void set_defaults(lua_settings *s);

// Prints "name: " (when there is a name) and the message to standard error.
void print_message(const char *name, const char *msg);

// Reports a failed status with the message on top of the stack, and pops it.
// Returns the status.
int report_status(lua_settings *s, lua_State *L, int status);

// Calls the function below `narg` arguments with the traceback handler and
// the interrupt signal armed.  Returns the status.
int run_protected(lua_State *L, int narg, int nres);
