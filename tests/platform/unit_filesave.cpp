// The whole-file save: replacement beside the target, the rule for links,
// several names and read-only files, and writes only through the descriptor
// (the removal of the temporary on a termination signal is in
// unit_filesave_signals.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fs.h"
#include "filesave.h"
#include "save_fixture.h"
#include "testsys.h"
#include "values.h"

namespace {

using savetest::get;
using savetest::put;
using savetest::Scratch;

// Saves text to target; returns the commit's result, or -2 when it did not open.
int save(const std::string &target, const char *text, bool *replaced = nullptr) {
  plat::WholeFileSave file;
  int fd = file.open(target.c_str());
  if (fd < 0) return -2;
  // Asked after a successful open and before the commit; when the open fails, the caller's
  // variable keeps its value.
  if (replaced) *replaced = file.replacing();
  // A failed or short write gives -3 and skips the commit, so the destructor ends the save as an
  // abandoned one.
  if (plat::writeFd(fd, text, strlen(text)) != static_cast<int64_t>(strlen(text))) return -3;
  return file.commit();
}

TEST(WholeFileSave, NewAndExistingFilesAreReplacedWholeKeepingTheMode) {
  Scratch s;
  bool replaced = false;
  ASSERT_EQ(save(s.path("new"), "one", &replaced), 0);
  // A target that did not exist counts as replaced as well: it too is written beside and moved
  // into place.
  EXPECT_TRUE(replaced);
  put(s.path("old"), "before");
  plat::setMode(s.path("old").c_str(), 0640);
  ASSERT_EQ(save(s.path("old"), "after", &replaced), 0);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(get(s.path("new")), "one");
  EXPECT_EQ(get(s.path("old")), "after");
  int mode = testsys::modeOf(s.path("old").c_str());
  // Checked before the mask, because -1 & 0777 would look like a real mode of 0777.
  ASSERT_NE(mode, -1);
  EXPECT_EQ(mode & 0777, static_cast<int>(testsys::keptMode(0640)));
  EXPECT_EQ(s.names().size(), 2u);  // no temporary left
}

TEST(WholeFileSave, AnUncommittedSaveLeavesTheOldFile) {
  Scratch s;
  put(s.path("t"), "before");
  {
    // The inner block destroys the save without a commit, so the checks after it see what the
    // destructor left: the old contents and no temporary.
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
  ASSERT_EQ(testsys::hardLink(s.path("a").c_str(), s.path("b").c_str()), 0);
  // Starts true, so the false expected below must come from the save. Moving a new file over one
  // name would leave the other name with the old contents, so this target is written in place.
  bool replaced = true;
  ASSERT_EQ(save(s.path("a"), "after", &replaced), 0);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(get(s.path("a")), "after");
  EXPECT_EQ(get(s.path("b")), "after");
}

TEST(WholeFileSave, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  if (!testsys::kHasSymlinks) GTEST_SKIP() << "no symbolic links here";
  Scratch s;
  ASSERT_EQ(plat::makeDirectory(s.path("d").c_str(), 0755), 0);
  put(s.path("d/real"), "before");
  // The link's text is relative to the folder that holds the link, so it leads to d/real inside
  // the scratch folder.
  ASSERT_EQ(testsys::symbolicLink("d/real", s.path("link").c_str()), 0);
  bool replaced = false;
  ASSERT_EQ(save(s.path("link"), "after", &replaced), 0);
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(testsys::isSymlink(s.path("link").c_str()));
  EXPECT_EQ(get(s.path("d/real")), "after");
  // a link to nothing is written through: it then names the new file
  ASSERT_EQ(testsys::symbolicLink("d/none", s.path("dangling").c_str()), 0);
  ASSERT_EQ(save(s.path("dangling"), "new"), 0);
  EXPECT_EQ(get(s.path("d/none")), "new");
  EXPECT_TRUE(testsys::isSymlink(s.path("dangling").c_str()));
}

TEST(WholeFileSave, ADeviceIsWrittenInPlace) {
  bool replaced = true;
  EXPECT_EQ(save(plat::nullDevice, "x", &replaced), 0);
  EXPECT_FALSE(replaced);
  if (testsys::kFullDevice == nullptr) GTEST_SKIP() << "no device that is always full here";
  // The open succeeds and the write is what fails, hence -3 and not -2.
  EXPECT_EQ(save(testsys::kFullDevice, "x"), -3);
}

// The folder itself is writable, so moving a new file over this one could succeed; the refusal has
// to come from open, and it must leave no temporary behind.
TEST(WholeFileSave, AFileTheUserMayNotWriteIsNotReplaced) {
  if (testsys::writesEveryFile()) GTEST_SKIP() << "root may write any file";
  Scratch s;
  put(s.path("ro"), "before");
  plat::setMode(s.path("ro").c_str(), 0444);
  EXPECT_EQ(save(s.path("ro"), "after"), -2);
  EXPECT_EQ(get(s.path("ro")), "before");
  EXPECT_EQ(s.names().size(), 1u);
}

TEST(WholeFileSave, WritesGoThroughTheDescriptorNeverTheName) {
  if (!testsys::kHasSymlinks) GTEST_SKIP() << "no symbolic links here";
  Scratch s;
  put(s.path("victim"), "keep");
  // Declared after the scratch folder, so it is destroyed first, while the folder still exists.
  plat::WholeFileSave file;
  int fd = file.open(s.path("out").c_str());
  ASSERT_GE(fd, 0);
  // someone plants a link where the temporary is
  std::string temp;
  // Before the commit "out" does not exist yet, so the one name besides "victim" is the temporary.
  for (const std::string &n : s.names())
    if (n != "victim") temp = s.path(n.c_str());
  ASSERT_FALSE(temp.empty());
  // Removing the name leaves the open descriptor on the original file. Anything that opened the
  // temporary by name again would now follow the planted link and change "victim".
  ASSERT_EQ(unlink(temp.c_str()), 0);
  ASSERT_EQ(testsys::symbolicLink(s.path("victim").c_str(), temp.c_str()), 0);
  ASSERT_EQ(plat::writeFd(fd, "data", 4), 4);
  FILE *f = file.newStream();
  ASSERT_NE(f, nullptr);
  fputs("+more", f);
  ASSERT_EQ(fclose(f), 0);
  // The result is not checked, since the test is about "victim" keeping its contents and not about
  // whether the commit succeeds.
  file.commit();
  EXPECT_EQ(get(s.path("victim")), "keep");
}
}  // namespace
