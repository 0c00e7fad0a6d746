#include "signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace plat {

static constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

static std::atomic<const char *> g_removeOnTermination{nullptr};
static bool g_removalArmed = false;  // main thread only

static void install(int sig, void (*handler)(int)) {
  struct sigaction now = {};
  struct sigaction before = {};
  if (sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
  now.sa_handler = handler;
  sigemptyset(&now.sa_mask);
  // every request waits while one clean-up runs
  for (int other : kTerminationSignals) sigaddset(&now.sa_mask, other);
  sigaction(sig, &now, nullptr);
}

void catchTermination(void (*handler)(int)) {
  for (int sig : kTerminationSignals) install(sig, handler);
}

void releaseTermination() {
  for (int sig : kTerminationSignals) install(sig, SIG_DFL);
  g_removalArmed = false;
}

void endByTermination(int sig) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // only if the default action did not end the process
}

static void onTermination(int sig) {
  if (const char *path = g_removeOnTermination.load()) unlink(path);
  endByTermination(sig);
}

void removeOnTermination(const char *path) {
  g_removeOnTermination.store(path);
  // installed once: with no path armed the handler ends the process as the
  // default action would
  if (path != nullptr && !g_removalArmed) {
    catchTermination(onTermination);
    g_removalArmed = true;
  }
}

}  // namespace plat
