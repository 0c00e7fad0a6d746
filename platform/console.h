// Console and standard-stream services.
#pragma once
#include <cstddef>
#include <cstdio>

namespace plat {

// Called first in main, before anything is opened: each of the standard
// descriptors 0, 1 and 2 that is closed gets the null device, so no file the
// tool opens later takes its number (messages written into an output, a
// prompt answered from a data file).  Standard error writes into the null
// device.  Standard input and output get stand-ins opened the other way, so
// reading or writing them fails with the error the closed descriptor gave:
// a closed input is no empty input, and output meant for a closed standard
// output still fails as a write failure.
void guardStandardStreams();

// True when the stream is attached to an interactive console (terminal).
bool isConsole(FILE *stream);

// Switches a standard stream to binary mode, so that no newline or end-of-file
// translation happens.  Returns 0 on success.
int setBinaryMode(FILE *stream);

// Writes bytes straight to standard error, without the stream buffer.  Safe
// to call from a signal handler.
void writeErrorUnbuffered(const char *text, size_t length);

}  // namespace plat
