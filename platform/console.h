// Console and standard-stream services.
#pragma once
#include <cstddef>
#include <cstdio>

namespace plat {

// True when the stream is attached to an interactive console (terminal).
bool isConsole(FILE *stream);

// Switches a standard stream to binary mode, so that no newline or end-of-file
// translation happens.  Returns 0 on success.
int setBinaryMode(FILE *stream);

// Writes bytes straight to standard error, without the stream buffer.  Safe
// to call from a signal handler.
void writeErrorUnbuffered(const char *text, size_t length);

}  // namespace plat
