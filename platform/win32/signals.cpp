// Termination requests on Windows: the console's control events.  The
// system calls the handler on a thread of its own, while the program goes on.
#include "signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace plat {

namespace {

std::atomic<const char *> g_removeOnTermination{nullptr};
std::atomic<void (*)(int)> g_handler{nullptr};
bool g_installed = false;     // main thread only
bool g_removalArmed = false;  // main thread only

// The signal a console event stands for: the user's interrupt (Ctrl-C) is
// SIGINT, Ctrl-Break SIGBREAK, closing the console, logoff and shutdown
// SIGTERM.
int signalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;
  }
}

BOOL WINAPI onEvent(DWORD event) {
  void (*handler)(int) = g_handler.load();
  if (!handler) return FALSE;  // the next handler: by default the end
  handler(signalOf(event));
  return TRUE;
}

void onTermination(int sig) {
  if (const char *path = g_removeOnTermination.load()) DeleteFileA(path);
  endByTermination(sig);
}

}  // namespace

void catchTermination(void (*handler)(int)) {
  g_handler.store(handler);
  if (!g_installed) g_installed = SetConsoleCtrlHandler(onEvent, TRUE) != 0;
}

void releaseTermination() {
  g_handler.store(nullptr);
  g_removalArmed = false;
}

// As the default handling of a console event ends a process: at once, with
// the status the system gives an interrupted program.
void endByTermination(int) {
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void removeOnTermination(const char *path) {
  g_removeOnTermination.store(path);
  // installed once: with no path armed the handler ends the process as the
  // default handling would
  if (path != nullptr && !g_removalArmed) {
    catchTermination(onTermination);
    g_removalArmed = true;
  }
}

}  // namespace plat
