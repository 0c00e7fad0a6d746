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
#include "fs.h"

namespace {

struct Scratch {
  std::string dir;
  Scratch() {
    char tmpl[] = "/tmp/platsave-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Scratch() { std::string cmd = "rm -rf '" + dir + "'"; (void)system(cmd.c_str()); }
  std::string path(const char *name) const { return dir + "/" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    plat::listDirectory(dir.c_str(), &n);
    return n;
  }
};

void put(const std::string &p, const std::string &text) {
  FILE *f = fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}

std::string get(const std::string &p) {
  FILE *f = fopen(p.c_str(), "rb");
  if (!f) return "(missing)";
  std::string text;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

TEST(WholeFileSave, ATerminationSignalRemovesTheTemporary) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    Scratch s;
    put(s.path("t"), "before");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      plat::WholeFileSave file;
      int fd = file.open(s.path("t").c_str());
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
    EXPECT_EQ(left.size(), 1u) << "signal " << sig << " left " << (left.size() > 1 ? left[1] : "");
  }
}

}  // namespace
