// The whole-file save removes its temporary when a termination signal ends
// the process (fork and POSIX signals: POSIX builds only).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filesave.h"
#include "save_fixture.h"
#include "fs.h"

namespace {

using savetest::get;
using savetest::put;
using savetest::Scratch;

// The child is forked so that the signal ends it and not the test runner. Its exit codes 10 (the
// save could not be started) and 11 (the signal did not end it) both make WIFSIGNALED false in the
// parent.
TEST(WholeFileSave, ATerminationSignalRemovesTheTemporary) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    Scratch s;
    put(s.path("t"), "before");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      plat::WholeFileSave file;
      int fd = file.open(s.path("t").c_str());
      // _exit skips the exit handlers and stream buffers that the child inherited from the test
      // runner.
      if (fd < 0 || plat::writeFd(fd, "half", 4) != 4) _exit(10);
      kill(getpid(), sig);
      _exit(11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "signal " << sig;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_EQ(get(s.path("t")), "before");
    std::vector<std::string> left = s.names();
    // The one name allowed is t itself.
    EXPECT_EQ(left.size(), 1u) << "signal " << sig << " left " << (left.size() > 1 ? left[1] : "");
  }
}

}  // namespace
