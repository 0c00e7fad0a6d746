// Termination requests: the signals and console events that ask a process to
// end (POSIX: SIGINT, SIGTERM, SIGHUP and SIGQUIT; Windows: the console's
// Ctrl-C, Ctrl-Break, close, logoff and shutdown events).
#pragma once

namespace plat {

// The one clean-up of a process that writes a file: when a termination
// request arrives, `path` is removed (nothing else is touched) and the
// process then ends as the request would have ended it.  Each call replaces
// the path; nullptr disarms.  The caller keeps the text alive until it
// disarms or arms another.  Requests the process was started ignoring
// (nohup, a background job) stay ignored.
void removeOnTermination(const char *path);

// For a tool that ends its own way: `handler` runs on every termination
// request with the signal number (the user's interrupt is SIGINT); it may
// only do what is safe in a signal handler.  Requests the process was
// started ignoring stay ignored.
void catchTermination(void (*handler)(int));
// Restores the default handling of every termination request.
void releaseTermination();
// Ends the process as the request `sig` would have, from a handler.
[[noreturn]] void endByTermination(int sig);

}  // namespace plat
