// Diagnostics shared by the driver and the file input, and the end of a run.
#pragma once

// Prints "what: <system error text>" on standard error.
void print_system_error(const char *what, int err);
// Checks that standard output was written; returns the status to exit with
// (a failed write never ends a run with 0).
int finish(int status);
// Prints the text (formatted) on standard error and ends the process.
[[noreturn]] void fatal(int status, const char *format, ...) __attribute__((format(printf, 2, 3)));
