// The whole-file save: replacement beside the target, the rule for links,
// several names and read-only files, writes only through the descriptor,
// and removal of the temporary on a termination signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fs.h"
#include "filesave.h"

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

// Saves text to target; returns the commit's result, or -2 when it did not open.
int save(const std::string &target, const char *text, bool *replaced = nullptr) {
  plat::WholeFileSave file;
  int fd = file.open(target.c_str());
  if (fd < 0) return -2;
  if (replaced) *replaced = file.replacing();
  if (plat::writeFd(fd, text, strlen(text)) != static_cast<int64_t>(strlen(text))) return -3;
  return file.commit();
}

TEST(WholeFileSave, NewAndExistingFilesAreReplacedWholeKeepingTheMode) {
  Scratch s;
  bool replaced = false;
  ASSERT_EQ(save(s.path("new"), "one", &replaced), 0);
  EXPECT_TRUE(replaced);
  put(s.path("old"), "before");
  chmod(s.path("old").c_str(), 0640);
  ASSERT_EQ(save(s.path("old"), "after", &replaced), 0);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(get(s.path("new")), "one");
  EXPECT_EQ(get(s.path("old")), "after");
  struct stat st;
  ASSERT_EQ(stat(s.path("old").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(s.names().size(), 2u);  // no temporary left
}

TEST(WholeFileSave, AnUncommittedSaveLeavesTheOldFile) {
  Scratch s;
  put(s.path("t"), "before");
  {
    plat::WholeFileSave file;
    int fd = file.open(s.path("t").c_str());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(plat::writeFd(fd, "half", 4), 4);
  }
  EXPECT_EQ(get(s.path("t")), "before");
  EXPECT_EQ(s.names().size(), 1u);
}

TEST(WholeFileSave, EveryNameOfAHardLinkedFileSeesTheNewContents) {
  Scratch s;
  put(s.path("a"), "before");
  ASSERT_EQ(link(s.path("a").c_str(), s.path("b").c_str()), 0);
  bool replaced = true;
  ASSERT_EQ(save(s.path("a"), "after", &replaced), 0);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(get(s.path("a")), "after");
  EXPECT_EQ(get(s.path("b")), "after");
}

TEST(WholeFileSave, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  Scratch s;
  ASSERT_EQ(mkdir(s.path("d").c_str(), 0755), 0);
  put(s.path("d/real"), "before");
  ASSERT_EQ(symlink("d/real", s.path("link").c_str()), 0);
  bool replaced = false;
  ASSERT_EQ(save(s.path("link"), "after", &replaced), 0);
  EXPECT_TRUE(replaced);
  struct stat st;
  ASSERT_EQ(lstat(s.path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(get(s.path("d/real")), "after");
  // a link to nothing is written through: it then names the new file
  ASSERT_EQ(symlink("d/none", s.path("dangling").c_str()), 0);
  ASSERT_EQ(save(s.path("dangling"), "new"), 0);
  EXPECT_EQ(get(s.path("d/none")), "new");
  ASSERT_EQ(lstat(s.path("dangling").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(WholeFileSave, ADeviceIsWrittenInPlace) {
  bool replaced = true;
  EXPECT_EQ(save("/dev/null", "x", &replaced), 0);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(save("/dev/full", "x"), -3);
}

TEST(WholeFileSave, AFileTheUserMayNotWriteIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  Scratch s;
  put(s.path("ro"), "before");
  chmod(s.path("ro").c_str(), 0444);
  EXPECT_EQ(save(s.path("ro"), "after"), -2);
  EXPECT_EQ(get(s.path("ro")), "before");
  EXPECT_EQ(s.names().size(), 1u);
}

TEST(WholeFileSave, WritesGoThroughTheDescriptorNeverTheName) {
  Scratch s;
  put(s.path("victim"), "keep");
  plat::WholeFileSave file;
  int fd = file.open(s.path("out").c_str());
  ASSERT_GE(fd, 0);
  // someone plants a link where the temporary is
  std::string temp;
  for (const std::string &n : s.names())
    if (n != "victim") temp = s.path(n.c_str());
  ASSERT_FALSE(temp.empty());
  ASSERT_EQ(unlink(temp.c_str()), 0);
  ASSERT_EQ(symlink(s.path("victim").c_str(), temp.c_str()), 0);
  ASSERT_EQ(plat::writeFd(fd, "data", 4), 4);
  FILE *f = file.newStream();
  ASSERT_NE(f, nullptr);
  fputs("+more", f);
  ASSERT_EQ(fclose(f), 0);
  file.commit();
  EXPECT_EQ(get(s.path("victim")), "keep");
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
