// Console and standard-stream services.
#pragma once
#include <cstdio>

namespace plat {

// True when the stream is attached to an interactive console (terminal).
bool isConsole(FILE *stream);

// Switches a standard stream to binary mode, so that no newline or end-of-file
// translation happens.  Returns 0 on success.
int setBinaryMode(FILE *stream);

}  // namespace plat
