// The file-system service: identity, exclusive creation, listing, times.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fs.h"
#include "testsys.h"
#include "values.h"

namespace {

// A temporary directory that lives as long as the object. The destructor removes it with its
// contents, so a test that stops early at a failed ASSERT still cleans up.
struct Scratch {
  std::string dir;
  Scratch() { dir = testsys::makeTempDir("platfs-"); }
  ~Scratch() { testsys::removeTree(dir); }
  std::string path(const char *name) const { return dir + "/" + name; }
};

// Creates the file or empties an existing one, then writes text without its final zero. Gives 0,
// or -1 when the open or the write fails. An empty text makes an empty file.
int writeFile(const std::string &p, const char *text) {
  int fd = plat::openFile(p.c_str(), plat::openWrite | plat::openCreate | plat::openTruncate, 0644);
  if (fd < 0) return -1;
  ssize_t n = write(fd, text, strlen(text));
  close(fd);
  return n < 0 ? -1 : 0;
}

TEST(PlatformFs, ExclusiveCreateRefusesAnExistingFile) {
  Scratch s;
  ASSERT_EQ(writeFile(s.path("a"), "x"), 0);
  // Cleared first, so that EEXIST below can only have been set by the refused open.
  errno = 0;
  int fd = plat::openFile(s.path("a").c_str(), plat::openWrite | plat::openCreate | plat::openExclusive, 0600);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(errno, EEXIST);
  fd = plat::openFile(s.path("b").c_str(), plat::openWrite | plat::openCreate | plat::openExclusive, 0600);
  ASSERT_GE(fd, 0);
  plat::FileStat st;
  ASSERT_EQ(plat::statFd(fd, &st), 0);
  EXPECT_EQ(st.mode & 0777, testsys::keptMode(0600));
  close(fd);
}

TEST(PlatformFs, IdentityThroughLinksAndDescriptors) {
  Scratch s;
  ASSERT_EQ(writeFile(s.path("a"), "abc"), 0);
  // A hard link is a second name for the same file, which is why the link count below is 2. The
  // file copy has the same three bytes but is a file of its own, so equal content must not count
  // as identity.
  ASSERT_EQ(testsys::hardLink(s.path("a").c_str(), s.path("hard").c_str()), 0);
  ASSERT_EQ(writeFile(s.path("copy"), "abc"), 0);
  plat::FileStat a, hard, copy, viaFd;
  ASSERT_EQ(plat::statPath(s.path("a").c_str(), &a), 0);
  ASSERT_EQ(plat::statPath(s.path("hard").c_str(), &hard), 0);
  ASSERT_EQ(plat::statPath(s.path("copy").c_str(), &copy), 0);
  int fd = open(s.path("a").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(plat::statFd(fd, &viaFd), 0);
  close(fd);
  EXPECT_TRUE(plat::sameFile(a, hard));
  EXPECT_TRUE(plat::sameFile(a, viaFd));
  EXPECT_FALSE(plat::sameFile(a, copy));
  EXPECT_EQ(a.size, 3u);
  EXPECT_EQ(a.links, 2u);
  // a record of a missing file is never the same as anything
  plat::FileStat missing;
  // Comparing the record with itself shows that sameFile does more than compare fields: equal
  // records of a file that was not found still give false.
  EXPECT_EQ(plat::statPath(s.path("gone").c_str(), &missing), -1);
  EXPECT_FALSE(plat::sameFile(missing, missing));
}

TEST(PlatformFs, ListsEntriesWithoutDots) {
  Scratch s;
  ASSERT_EQ(writeFile(s.path("one"), ""), 0);
  ASSERT_EQ(plat::makeDirectory(s.path("sub").c_str(), 0755), 0);
  std::vector<std::string> names;
  ASSERT_EQ(plat::listDirectory(s.dir.c_str(), &names), 0);
  // The order of a listing is not fixed, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "sub"}));
  EXPECT_EQ(plat::listDirectory(s.path("one").c_str(), &names), -1);
}

// What the listing tells of an entry is either its kind or nothing: a walk
// trusts "regular" and "directory" without asking again.
TEST(PlatformFs, ListingTellsKindsOrNothing) {
  Scratch s;
  ASSERT_EQ(writeFile(s.path("file"), "x"), 0);
  ASSERT_EQ(plat::makeDirectory(s.path("dir").c_str(), 0755), 0);
  std::vector<std::string> names;
  std::vector<plat::FileKind> kinds;
  ASSERT_EQ(plat::listDirectory(s.dir.c_str(), &names, &kinds), 0);
  ASSERT_EQ(kinds.size(), names.size());
  for (size_t i = 0; i < names.size(); i++) {
    plat::FileStat st;
    ASSERT_EQ(plat::statLink(s.path(names[i].c_str()).c_str(), &st), 0);
    // A kind of none tells nothing and is passed over. A stated kind has to agree with what
    // statLink finds.
    if (kinds[i] != plat::FileKind::none) {
      EXPECT_EQ(kinds[i], st.kind) << names[i];
    }
  }
}

TEST(PlatformFs, NullDeviceIsToldFromFilesAndPipes) {
  Scratch s;
  ASSERT_EQ(writeFile(s.path("a"), "x"), 0);
  int null = plat::openFile(plat::nullDevice, plat::openWrite, 0);
  int file = plat::openFile(s.path("a").c_str(), plat::openRead, 0);
  int pipeEnds[2];
  ASSERT_EQ(testsys::makePipe(pipeEnds), 0);
  EXPECT_TRUE(plat::isNullDevice(null));
  EXPECT_FALSE(plat::isNullDevice(file));
  EXPECT_FALSE(plat::isNullDevice(pipeEnds[1]));
  // A descriptor that is not open counts as "not the null device".
  EXPECT_FALSE(plat::isNullDevice(-1));
  for (int fd : {null, file, pipeEnds[0], pipeEnds[1]}) close(fd);
}

TEST(PlatformFs, TimesAndModeAreCopied) {
  Scratch s;
  ASSERT_EQ(writeFile(s.path("a"), "x"), 0);
  // The two times differ in both parts, so swapping them would show. Of the access time only the
  // seconds are checked below, not the 123 nanoseconds.
  plat::FileTime at{1000000000, 123}, mt{1200000000, 456000};
  ASSERT_EQ(plat::setTimes(s.path("a").c_str(), at, mt), 0);
  ASSERT_EQ(plat::setMode(s.path("a").c_str(), 0640), 0);
  plat::FileStat st;
  ASSERT_EQ(plat::statPath(s.path("a").c_str(), &st), 0);
  EXPECT_EQ(st.mtime.sec, 1200000000);
  EXPECT_EQ(st.mtime.nsec, 456000);
  EXPECT_EQ(st.mode, testsys::keptMode(0640));
  // GTEST_SKIP leaves the test at once, so the modification time and the mode are checked before
  // it.
  if (!testsys::keepsAccessTimes()) GTEST_SKIP() << "this system does not keep the access time it was given";
  EXPECT_EQ(st.atime.sec, 1000000000);
}

}  // namespace
