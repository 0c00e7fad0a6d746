// File-system utilities and name tables against real files in a scratch
// directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "util.h"
#include "cmdline.h"
#include "fs.h"
#include "testsys.h"
#include "values.h"

namespace {

// A scratch directory removed at the end of each test.
class UtilFiles : public testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = testsys::makeTempDir("zstd-unit-util-");
    // A fatal failure in SetUp keeps the test body from running, so no test builds paths from an
    // empty directory name.
    ASSERT_NE(dir, "");
  }
  void TearDown() override { ASSERT_TRUE(testsys::removeTree(dir)); }
  std::string path(const std::string &rel) const { return dir + "/" + rel; }
  // Returns the full path even if the file could not be opened; that case is already reported as a
  // failure. An existing file is overwritten, which lets a test reuse one name for several
  // contents.
  std::string write(const std::string &rel, const std::string &content) const {
    std::string p = path(rel);
    FILE *f = fopen(p.c_str(), "wb");
    EXPECT_NE(f, nullptr) << p;
    if (f) {
      fwrite(content.data(), 1, content.size(), f);
      fclose(f);
    }
    return p;
  }
};

// The names are copied into strings, so the result stays valid after the table is dropped.
std::vector<std::string> names(const FileNameTable *t) {
  std::vector<std::string> v;
  for (size_t i = 0; i < t->count; i++) v.push_back(t->fileNames[i]);
  return v;
}

struct HumanRow {
  uint64_t size;
  double amount;
  int decimals;
  const char *unit;
};

TEST(UtilHumanSize, Scaling) {
  // 1023 is the last size shown as plain bytes. Above that the decimals shrink as the amount
  // grows: 1 has three, 1.5 has two, 10 has one and 150 has none.
  const HumanRow rows[] = {
      {0, 0, 0, " B"},
      {1023, 1023, 0, " B"},
      {1024, 1, 3, " KiB"},
      {1536, 1.5, 2, " KiB"},
      {10240, 10, 1, " KiB"},
      {150ull << 20, 150, 0, " MiB"},
      {5ull << 30, 5, 2, " GiB"},
      {1ull << 60, 1, 3, " EiB"},
  };
  for (const HumanRow &r : rows) {
    HumanSize h = UTIL_humanSize(r.size);
    EXPECT_DOUBLE_EQ(h.amount, r.amount) << r.size;
    EXPECT_EQ(h.decimals, r.decimals) << r.size;
    EXPECT_STREQ(h.unitText, r.unit) << r.size;
  }
  UTIL_setNoticeLevel(4);
  HumanSize bytes = UTIL_humanSize(150ull << 20);
  // At level 4, 150 MiB is still written out in bytes, but this size is scaled: 2^53 / 2^20 = 2^33
  // MiB.
  HumanSize big = UTIL_humanSize(1ull << 53);
  // The level is global, so it goes back to 0 before the checks.
  UTIL_setNoticeLevel(0);
  EXPECT_DOUBLE_EQ(bytes.amount, 150.0 * (1 << 20));
  EXPECT_STREQ(bytes.unitText, " B");
  EXPECT_EQ(bytes.decimals, 0);
  EXPECT_DOUBLE_EQ(big.amount, 1ull << 33);
  EXPECT_STREQ(big.unitText, " MiB");
  EXPECT_EQ(big.decimals, 2);
}

TEST(UtilNames, SuffixAndPipes) {
  const char *const list[] = {".zst", ".gz", nullptr};
  struct Row {
    const char *name;
    bool yes;
  };
  // A suffix counts only at the end of the last component, with the same case and with something
  // before it. The null entry ends the suffix list.
  const Row rows[] = {{"a.tar.zst", true}, {".zst", false}, {"dir/.zst", false}, {"a.ZST", false},
                      {"a.gz", true},      {"a", false},    {"a.zst.x", false},  {"d.zst/file", false}};
  for (const Row &r : rows) EXPECT_EQ(UTIL_hasSuffixIn(r.name, list), r.yes) << r.name;
  EXPECT_TRUE(UTIL_isFileDescriptorPipe("/dev/fd/3"));
  EXPECT_TRUE(UTIL_isFileDescriptorPipe("/proc/self/fd/0"));
  EXPECT_FALSE(UTIL_isFileDescriptorPipe("/dev/null"));
  const char *sorted[] = {"b", "a", "ab", "B"};
  // qsort passes pointers to the elements, so the comparison receives the address of each name
  // pointer. The order is by byte: 'B' comes before 'a', and "a" before the longer "ab".
  qsort(sorted, 4, sizeof sorted[0], UTIL_compareNames);
  EXPECT_STREQ(sorted[0], "B");
  EXPECT_STREQ(sorted[1], "a");
  EXPECT_STREQ(sorted[2], "ab");
  EXPECT_STREQ(sorted[3], "b");
}

TEST_F(UtilFiles, SizesAndKinds) {
  std::string empty = write("empty", "");
  std::string five = write("five", "12345");
  EXPECT_EQ(UTIL_getFileSize(empty.c_str()), 0u);
  EXPECT_EQ(UTIL_getFileSize(five.c_str()), 5u);
  // SIZE_UNKNOWN keeps "no size to give" apart from the 0 of an empty file. Directories, missing
  // names and the standard input name all get it.
  EXPECT_EQ(UTIL_getFileSize(dir.c_str()), SIZE_UNKNOWN);
  EXPECT_EQ(UTIL_getFileSize(path("missing").c_str()), SIZE_UNKNOWN);
  EXPECT_EQ(UTIL_getFileSize(STDIN_NAME), SIZE_UNKNOWN);
  // A file listed twice counts twice, 5 + 5. One entry of unknown size below makes the whole total
  // unknown instead of being left out.
  const char *both[] = {five.c_str(), five.c_str()};
  EXPECT_EQ(UTIL_getTotalFileSize(both, 2), 10u);
  const char *withDir[] = {five.c_str(), dir.c_str()};
  EXPECT_EQ(UTIL_getTotalFileSize(withDir, 2), SIZE_UNKNOWN);
  EXPECT_TRUE(UTIL_isRegularFile(five.c_str()));
  EXPECT_FALSE(UTIL_isRegularFile(dir.c_str()));
  EXPECT_TRUE(UTIL_isDirectory(dir.c_str()));
  EXPECT_FALSE(UTIL_isDirectory(five.c_str()));
  int fd = open(five.c_str(), O_RDONLY);
  EXPECT_TRUE(UTIL_isFdRegularFile(fd));
  close(fd);
  EXPECT_FALSE(UTIL_isFdRegularFile(-1));
  // The skips stand after the checks that need no links or FIFOs, so those still run on every
  // platform.
  if (!testsys::kHasSymlinks) GTEST_SKIP() << "no symbolic links here";
  // A relative link target is resolved from the link's own directory, so "five" means the file
  // beside it.
  ASSERT_EQ(testsys::symbolicLink("five", path("link").c_str()), 0);
  EXPECT_TRUE(UTIL_isLink(path("link").c_str()));
  EXPECT_FALSE(UTIL_isLink(five.c_str()));
  EXPECT_FALSE(UTIL_isLink(path("missing").c_str()));
  if (!testsys::kHasFifos) GTEST_SKIP() << "no FIFOs here";
  std::string fifo = path("fifo");
  ASSERT_EQ(testsys::makeFifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(UTIL_isFIFO(fifo.c_str()));
  EXPECT_FALSE(UTIL_isFIFO(five.c_str()));
  stat_t st;
  // The FIFO is examined by name and not opened, since opening one for reading normally waits for
  // a writer.
  ASSERT_TRUE(UTIL_stat(-1, fifo.c_str(), &st));
  EXPECT_TRUE(UTIL_isFIFOStat(&st));
  EXPECT_FALSE(UTIL_statIsRegular(&st));
  EXPECT_EQ(UTIL_statSize(&st), SIZE_UNKNOWN);
}

TEST_F(UtilFiles, SameFile) {
  std::string a = write("a", "one");
  std::string b = path("b");
  ASSERT_EQ(testsys::hardLink(a.c_str(), b.c_str()), 0);
  EXPECT_TRUE(UTIL_isSameFile(a.c_str(), a.c_str()));
  EXPECT_TRUE(UTIL_isSameFile(a.c_str(), b.c_str()));
  EXPECT_FALSE(UTIL_isSameFile(a.c_str(), path("missing").c_str()));
  // Equal names count as the same file even when nothing exists under them, whereas a missing file
  // is not the same as an existing one.
  EXPECT_TRUE(UTIL_isSameFile("no-such-name", "no-such-name"));
  stat_t before, after, other;
  ASSERT_TRUE(UTIL_stat(-1, a.c_str(), &before));
  ASSERT_TRUE(UTIL_stat(-1, b.c_str(), &other));
  EXPECT_TRUE(UTIL_isSameFileStat(a.c_str(), b.c_str(), &before, &other));
  // a new file under the old name is another file
  std::string c = write("c", "two");
  // The hard link b keeps the first file alive, so its identity cannot pass to the new file. The
  // records taken before and after then differ, although both were read through the name a.
  ASSERT_EQ(plat::replaceFile(c.c_str(), a.c_str()), 0);
  ASSERT_TRUE(UTIL_stat(-1, a.c_str(), &after));
  EXPECT_FALSE(UTIL_isSameFileStat(a.c_str(), a.c_str(), &before, &after));
}

TEST_F(UtilFiles, PermissionsAndTimesOnlyForRegularFiles) {
  std::string src = write("src", "s");
  std::string dst = write("dst", "d");
  ASSERT_EQ(plat::setMode(src.c_str(), 0640), 0);
  ASSERT_EQ(testsys::setModifiedTime(src.c_str(), 1000000000, 0), 0);
  stat_t srcStat;
  ASSERT_TRUE(UTIL_stat(-1, src.c_str(), &srcStat));
  // A descriptor of -1 means that the file is reached by its path.
  EXPECT_EQ(UTIL_setFileStat(-1, dst.c_str(), &srcStat), 0);
  EXPECT_EQ(UTIL_utime(-1, dst.c_str(), nullptr, &srcStat), 0);
  int64_t sec = 0;
  long nsec = 0;
  // The expected mode goes through keptMode, as not every platform stores all the permission bits.
  EXPECT_EQ(testsys::modeOf(dst.c_str()) & 0777, static_cast<int>(testsys::keptMode(0640)));
  ASSERT_EQ(testsys::modifiedTime(dst.c_str(), &sec, &nsec), 0);
  EXPECT_EQ(sec, 1000000000);
  EXPECT_EQ(UTIL_setFileStat(-1, path("missing").c_str(), &srcStat), -1);

  if (!testsys::kHasFifos) GTEST_SKIP() << "no FIFOs here";
  std::string fifo = path("fifo");
  ASSERT_EQ(testsys::makeFifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(UTIL_setFileStat(-1, fifo.c_str(), &srcStat), -1);
  EXPECT_EQ(UTIL_utime(-1, fifo.c_str(), nullptr, &srcStat), -1);
  // UTIL_chmod reports 0 for a FIFO but leaves its mode at 0600, so a result of 0 does not prove
  // that the mode was set. The two calls above refuse with -1.
  EXPECT_EQ(UTIL_chmod(-1, fifo.c_str(), nullptr, 0777), 0);
  EXPECT_EQ(testsys::modeOf(fifo.c_str()) & 0777, 0600);
  ASSERT_EQ(testsys::modifiedTime(fifo.c_str(), &sec, &nsec), 0);
  EXPECT_NE(sec, 1000000000);
}

TEST_F(UtilFiles, PermissionsAndTimesThroughTheDescriptor) {
  std::string src = write("src", "s");
  ASSERT_EQ(plat::setMode(src.c_str(), 0604), 0);
  // The 5000 nanoseconds check that the fraction of a second is copied too. It is a whole number
  // of microseconds, so it survives clocks that keep no finer unit.
  ASSERT_EQ(testsys::setModifiedTime(src.c_str(), 1100000000, 5000), 0);
  stat_t srcStat;
  ASSERT_TRUE(UTIL_stat(-1, src.c_str(), &srcStat));
  // The open file takes them even after its name went to another file.
  std::string dst = path("dst");
  // The file must be renamed while it is open, which an ordinary open does not allow on every
  // platform.
  int fd = testsys::openRenamable(dst.c_str(), 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(rename(dst.c_str(), path("moved").c_str()), 0);
  write("dst", "other");
  stat_t dstStat;
  // The descriptor now means the file called "moved", while the path names the new one. The calls
  // are given both, and the descriptor has to win.
  ASSERT_TRUE(UTIL_stat(fd, dst.c_str(), &dstStat));
  EXPECT_EQ(UTIL_setFileStat(fd, dst.c_str(), &srcStat, &dstStat), 0);
  EXPECT_EQ(UTIL_utime(fd, dst.c_str(), &dstStat, &srcStat), 0);
  close(fd);
  int64_t sec = 0;
  long nsec = 0;
  EXPECT_EQ(testsys::modeOf(path("moved").c_str()) & 0777, static_cast<int>(testsys::keptMode(0604)));
  ASSERT_EQ(testsys::modifiedTime(path("moved").c_str(), &sec, &nsec), 0);
  EXPECT_EQ(sec, 1100000000);
  EXPECT_EQ(nsec, 5000);
  // The file that took over the name keeps its own time.
  ASSERT_EQ(testsys::modifiedTime(dst.c_str(), &sec, &nsec), 0);
  EXPECT_NE(sec, 1100000000);
}

TEST_F(UtilFiles, ListFiles) {
  struct Row {
    const char *content;
    std::vector<std::string> names;
  };
  // Empty lines are kept as empty names, blanks are not trimmed, a carriage return before the
  // newline is removed, and a last line without a newline still counts.
  const Row rows[] = {
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\nlast", {"a", "last"}},
      {" spaced \n", {" spaced "}},
      {"\n", {""}},
  };
  for (const Row &r : rows) {
    std::string p = write("list", r.content);
    FileNameTable *t = UTIL_readFileList(p.c_str());
    ASSERT_NE(t, nullptr) << r.content;
    EXPECT_EQ(names(t), r.names) << r.content;
    // A table read from a list has no spare slot.
    EXPECT_EQ(t->capacity, t->count);
    UTIL_dropFileNameTable(t);
  }
  // An empty file gives no table at all, unlike a single newline, which gives one empty name.
  EXPECT_EQ(UTIL_readFileList(write("empty", "").c_str()), nullptr);
  EXPECT_EQ(UTIL_readFileList(path("missing").c_str()), nullptr);
  EXPECT_EQ(UTIL_readFileList(dir.c_str()), nullptr);
  std::string big = path("big");
  // One byte above 50 MiB is refused. Growing the file fills it with zero bytes, so no large
  // content has to be written.
  ASSERT_EQ(testsys::resizeFile(write("big", "x\n").c_str(), 50 * 1024 * 1024 + 1), 0);
  EXPECT_EQ(UTIL_readFileList(big.c_str()), nullptr);
  // a list just below the limit is fine
  ASSERT_EQ(testsys::resizeFile(big.c_str(), 40 * 1024 * 1024), 0);
  FileNameTable *t = UTIL_readFileList(big.c_str());
  ASSERT_NE(t, nullptr);
  // "x" is the first line, and the zero bytes after its newline form the second, which has no
  // newline of its own.
  EXPECT_EQ(t->count, 2u);
  UTIL_dropFileNameTable(t);
}

TEST(UtilTables, JoinCopiesInOrder) {
  FileNameTable *first = UTIL_newFileNameTable(2);
  std::string x = "x";
  UTIL_addFileName(first, x.c_str());
  FileNameTable *second = UTIL_newFileNameTable(2);
  UTIL_addFileName(second, "y");
  UTIL_addFileName(second, "z");
  // Just the joined table is dropped later, because joining takes over both of its inputs.
  FileNameTable *joined = UTIL_joinFileNameTables(first, second);
  x[0] = 'q';  // the joined names are copies
  EXPECT_EQ(names(joined), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(UTIL_findFileName(joined, "z"), 2);
  EXPECT_EQ(UTIL_findFileName(joined, "w"), -1);
  UTIL_dropFileNameTable(joined);
  // A table without any slots can still be searched and dropped, and dropping null is accepted.
  FileNameTable *none = UTIL_newFileNameTable(0);
  EXPECT_EQ(UTIL_findFileName(none, "a"), -1);
  UTIL_dropFileNameTable(none);
  UTIL_dropFileNameTable(nullptr);
}

TEST_F(UtilFiles, ExpandDirectories) {
  if (!testsys::kHasFifos || !testsys::kHasSymlinks) GTEST_SKIP() << "no FIFOs and symbolic links here";
  ASSERT_EQ(plat::makeDirectory(path("D").c_str(), 0755), 0);
  ASSERT_EQ(plat::makeDirectory(path("D/sub").c_str(), 0755), 0);
  ASSERT_EQ(plat::makeDirectory(path("E").c_str(), 0755), 0);
  write("D/sub/one", "1");
  write("D/two", "2");
  std::string f = write("F", "3");
  ASSERT_EQ(testsys::makeFifo(path("D/fifo").c_str(), 0600), 0);
  ASSERT_EQ(testsys::symbolicLink("../F", path("D/link").c_str()), 0);
  std::string d = path("D"), e = path("E"), missing = path("missing");
  // The first pass leaves out the link and gives D/sub/one, D/two, F and the missing name. The
  // second adds D/link, so 4 names become 5. The FIFO and the empty directory E add nothing in
  // either pass.
  for (bool keepLinks : {false, true}) {
    FileNameTable *t = UTIL_newFileNameTable(4);
    UTIL_addFileName(t, d.c_str());
    UTIL_addFileName(t, e.c_str());
    UTIL_addFileName(t, f.c_str());
    UTIL_addFileName(t, missing.c_str());
    // The table is passed by address because expansion may put a new one in its place.
    EXPECT_EQ(UTIL_expandDirectories(&t, keepLinks), 0);
    std::vector<std::string> got = names(t);
    // The checks below index from the end, so a wrong size has to stop the test here.
    ASSERT_EQ(got.size(), keepLinks ? 5u : 4u);
    EXPECT_EQ(got[got.size() - 2], f);
    EXPECT_EQ(got.back(), missing);
    // The order of entries in a directory is not fixed, so they are compared as a set. F and the
    // missing name keep their places at the end.
    std::set<std::string> found(got.begin(), got.end() - 2);
    std::set<std::string> want = {path("D/sub/one"), path("D/two")};
    if (keepLinks) want.insert(path("D/link"));
    EXPECT_EQ(found, want);
    // Expansion leaves exactly one free slot, unlike reading a list.
    EXPECT_EQ(t->capacity, t->count + 1);
    UTIL_dropFileNameTable(t);
  }
}

TEST_F(UtilFiles, ExpandEndsLinkCyclesAndCountsUnreadable) {
  if (!testsys::kHasSymlinks) GTEST_SKIP() << "no symbolic links here";
  ASSERT_EQ(plat::makeDirectory(path("D").c_str(), 0755), 0);
  write("D/a", "1");
  // The link leads back to D, so D/self/self and so on would go on without end. Following links
  // must still list D/a just once.
  ASSERT_EQ(testsys::symbolicLink(".", path("D/self").c_str()), 0);
  ASSERT_EQ(plat::makeDirectory(path("D/locked").c_str(), 0), 0);
  std::string d = path("D");
  FileNameTable *t = UTIL_newFileNameTable(1);
  UTIL_addFileName(t, d.c_str());
  int unreadable = UTIL_expandDirectories(&t, true);
  EXPECT_EQ(names(t), std::vector<std::string>{path("D/a")});
  // root reads any directory; elsewhere the locked one counts
  EXPECT_EQ(unreadable, testsys::readsEveryFolder() ? 0 : 1);
  UTIL_dropFileNameTable(t);
  FileNameTable *empty = UTIL_newFileNameTable(1);
  std::string e = path("D/locked");
  // The directory is opened up again so that it can be expanded below. Being empty, it leaves a
  // table with no names and is not counted as unreadable.
  ASSERT_EQ(plat::setMode(e.c_str(), 0755), 0);
  UTIL_addFileName(empty, e.c_str());
  EXPECT_EQ(UTIL_expandDirectories(&empty, false), 0);
  EXPECT_EQ(empty->count, 0u);
  UTIL_dropFileNameTable(empty);
}

// The prompt reads one answer from standard input; feed it from a file.
TEST_F(UtilFiles, Confirmation) {
  // The zero byte is added as a string of its own because it would end the literal.
  std::string answers = write("answers", std::string("y\nyes please\nn\n\n") + std::string(1, '\0') + "y\nY");
  ASSERT_NE(freopen(answers.c_str(), "rb", stdin), nullptr);
  // 0 means accepted. The first character of a line decides and the rest is discarded, so "yes
  // please" is one answer. The line starting with a zero byte is refused: a plain strchr would
  // match it with the end of "yY". "Y" at the end needs no newline, and the seventh call meets the
  // end of input.
  const int expected[] = {0, 0, 1, 1, 1, 0, 1};
  for (int want : expected) EXPECT_EQ(UTIL_askConfirmation("Proceed? ", "Aborting...", "yY", 0), want);
  EXPECT_EQ(UTIL_askConfirmation("Proceed? ", "Aborting...", "yY", 1), 1);
  // Standard input leaves the answers file before TearDown removes it, so later tests do not read
  // from it.
  ASSERT_NE(freopen(plat::nullDevice, "rb", stdin), nullptr);
}

TEST_F(UtilFiles, TraceOfADirectoryTest) {
  std::string d = dir;
  // Tracing is switched on in the child alone. Each nested call is indented by one more space, and
  // its result follows at the same depth.
  EXPECT_EXIT(
      {
        UTIL_enableFileStatTrace();
        UTIL_isDirectory(d.c_str());
        exit(0);
      },
      testing::ExitedWithCode(0),
      "^Trace:FileStat: > UTIL_isDirectory\\(" + d + "\\)\n" + "Trace:FileStat:  > UTIL_stat\\(-1, " + d + "\\)\n" +
          "Trace:FileStat:  < 1\n" + "Trace:FileStat:  > UTIL_isDirectoryStat\\(\\)\n" + "Trace:FileStat:  < 1\n" +
          "Trace:FileStat: < 1\n$");
}

TEST(UtilConsole, PretendAndNullDevice) {
  FILE *null = fopen(plat::nullDevice, "wb");
  ASSERT_NE(null, nullptr);
  EXPECT_FALSE(UTIL_isConsole(null));
  fclose(null);
  // The pretence covers the given stream only: standard input counts as a console, while standard
  // error does not.
  EXPECT_EXIT(
      {
        UTIL_pretendConsole(stdin);
        exit(UTIL_isConsole(stdin) && !UTIL_isConsole(stderr) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_GE(UTIL_logicalCoreCount(), 1);
}

}  // namespace
