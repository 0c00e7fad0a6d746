// The interactive loop of the interpreter (-i, or a terminal on standard input).
#pragma once
#include "driver.h"

// The read-evaluate-print loop on standard input.
void interactive_loop(lua_settings *s, lua_State *L);
