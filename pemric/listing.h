// The instruction listing of a compiled function tree.
#pragma once
#include "lua_bridge.h"

// Lists the prototype (header, instructions, and with `full` its constants,
// locals and upvalues), then its nested prototypes depth first, on standard
// output.  Returns false when the memory for a very deep tree ran out.
bool list_function(const event_table *events, const Proto *p, bool full);
