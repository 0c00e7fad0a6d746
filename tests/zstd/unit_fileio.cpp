// The file layer through its own entry points: the sparse writer, the
// asynchronous reader, output naming, preferences and the fatal report,
// and decoding of frames made through the library API.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio.h"
#include "fileio_asyncio.h"
#include "fileio_common.h"
#include "fs.h"
#include "values.h"
#include "testsys.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory for one test, removed afterwards.
class Scratch {
 public:
  Scratch() {
    dir_ = testsys::makeTempDir("unit_fileio_");
  }
  ~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of the destructor. The
    // error is dropped, so a leftover directory does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string &name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// Binary mode brings zero bytes and line ends back unchanged. A file that cannot be opened gives
// an empty string, the same as an empty file, so tests that care about existence ask the file
// system.
std::string readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// An existing file is truncated. The stream closes on return, so the data is in the file before
// the code under test opens it.
void writeFile(const std::string &path, const std::string &data) {
  std::ofstream f(path, std::ios::binary);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Text that compresses, of a given length.
std::string sampleText(size_t n) {
  std::string s;
  // The numbers run 0, 919, 838 and so on, so lines differ while most of their text repeats. The
  // text depends on nothing but n, and a shorter sample is a prefix of a longer one. The last line
  // is cut wherever n falls.
  for (unsigned i = 0; s.size() < n; i++) s += "line " + std::to_string(i * 7919 % 1000) + " of the sample\n";
  s.resize(n);
  return s;
}

// Owns the preferences and the run context for one test. The verbosity is global, not part of
// either: construction sets it to 1 and destruction to 2, so a test that needs another level must
// set it after creating its Records.
struct Records {
  FIO_Preferences *prefs = FIO_newPreferences();
  FIO_RunContext *runCtx = FIO_newRunContext();
  Records() {
    FIO_set_memLimit(prefs, 1u << 27);
    FIO_set_verbosity(1);
  }
  ~Records() {
    FIO_freePreferences(prefs);
    FIO_freeRunContext(runCtx);
    FIO_set_verbosity(2);
  }
};

// Makes one frame with a checksum, so the decoder under test also has its output verified. The
// output buffer has the library's worst-case size first and is then cut to the bytes produced.
std::string compressWithApi(const std::string &src, int level, const std::string &prefix = "") {
  ZSTD_CCtx *cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  // The library keeps a reference to the prefix rather than a copy and applies it to the next
  // frame alone. The bytes must therefore stay valid until ZSTD_compress2 returns, and decoding
  // needs the same bytes again.
  if (!prefix.empty()) ZSTD_CCtx_refPrefix(cctx, prefix.data(), prefix.size());
  std::string out(ZSTD_compressBound(src.size()), '\0');
  size_t n = ZSTD_compress2(cctx, out.data(), out.size(), src.data(), src.size());
  ZSTD_freeCCtx(cctx);
  EXPECT_FALSE(ZSTD_isError(n));
  out.resize(n);
  return out;
}

std::string skippableFrame(const std::string &content) {
  // A skippable frame is a four-byte magic number, a four-byte length and the content, so "meta"
  // takes 8 + 4 = 12 bytes. The last argument below picks one of the magic number's variants.
  std::string f(8 + content.size(), '\0');
  size_t n = ZSTD_writeSkippableFrame(f.data(), f.size(), content.data(), content.size(), 3);
  f.resize(n);
  return f;
}

}  // namespace

// ---- sparse writer ----

TEST(FioSparse, MegabyteOfZerosIsOneSeekAndOneByte) {
  Scratch s;
  Records r;
  r.prefs->sparseMode = 2;
  FILE *f = fopen(s.path("out").c_str(), "wb");
  std::string zeros(1 << 20, '\0');
  // The buffer holds nothing but zeros, so its whole length, 1048576, comes back as a pending
  // skip. The caller must pass that on to the next write or to FIO_finishSparse, or the file would
  // end short.
  uint32_t skip = FIO_writeSparse(f, zeros.data(), zeros.size(), r.prefs, 0);
  EXPECT_EQ(skip, 1u << 20);
  EXPECT_EQ(ftell(f), 0);  // nothing written before the end
  // A seek past the end does not lengthen a file by itself. Finishing has to put a real byte at
  // the end for the size to reach 1048576.
  FIO_finishSparse(r.prefs, f, skip);
  fclose(f);
  EXPECT_EQ(readFile(s.path("out")), zeros);
  // The content check comes before this skip, so it also counts on platforms where the hole cannot
  // be measured.
  if (!testsys::kFileHoles) GTEST_SKIP() << "files here have holes only when marked sparse";
  EXPECT_LT(testsys::allocatedBytes(s.path("out").c_str()), 1 << 20);  // a hole, not written zeros
}

TEST(FioSparse, LeadingZerosOfWordAndTailAreSkipped) {
  Scratch s;
  Records r;
  r.prefs->sparseMode = 2;
  FILE *f = fopen(s.path("out").c_str(), "wb");
  // Ten bytes are one eight-byte word of zeros and a two-byte tail, a zero and 'x'. As the data
  // ends in a nonzero byte, nothing stays pending and the stream stands at 10.
  std::string buf(10, '\0');
  buf[9] = 'x';
  EXPECT_EQ(FIO_writeSparse(f, buf.data(), buf.size(), r.prefs, 0), 0u);
  EXPECT_EQ(ftell(f), 10);
  fclose(f);
  EXPECT_EQ(readFile(s.path("out")), buf);
}

TEST(FioSparse, PendingSkipAboveOneGigabyteSeeksInTwoSteps) {
  Scratch s;
  Records r;
  r.prefs->sparseMode = 1;
  FILE *f = fopen(s.path("out").c_str(), "wb");
  std::string buf = std::string(16, '\0') + "data0123";
  // The skip carried in from earlier writes is 1073741924 bytes. The 16 zeros at the front of buf
  // add to it, so the text lands at offset 1073741940 and the file ends at 1073741948.
  uint32_t pending = (1u << 30) + 100;
  EXPECT_EQ(FIO_writeSparse(f, buf.data(), buf.size(), r.prefs, pending), 0u);
  fclose(f);
  EXPECT_EQ(fs::file_size(s.path("out")), (1ull << 30) + 100 + buf.size());
  std::ifstream in(s.path("out"), std::ios::binary);
  // Seeking to the text reads 8 bytes instead of loading more than a gigabyte of zeros.
  in.seekg((1ll << 30) + 100 + 16);
  std::string tail(8, '\0');
  in.read(tail.data(), 8);
  EXPECT_EQ(tail, "data0123");
}

TEST(FioSparse, TestModeWritesNothing) {
  Scratch s;
  Records r;
  r.prefs->testOnly = 1;
  FILE *f = fopen(s.path("out").c_str(), "wb");
  // The length is given because the literal starts with eight zero bytes. In test mode the data
  // and the 5 pending bytes are both dropped, and the result is 0.
  EXPECT_EQ(FIO_writeSparse(f, "\0\0\0\0\0\0\0\0abc", 11, r.prefs, 5), 0u);
  // A pending skip of 7 must not produce its closing byte either. The file exists, since fopen
  // created it, but stays at 0 bytes.
  FIO_finishSparse(r.prefs, f, 7);
  fclose(f);
  EXPECT_EQ(fs::file_size(s.path("out")), 0u);
}

// ---- asynchronous reader ----

class FioReader : public ::testing::TestWithParam<int> {};

TEST_P(FioReader, JoinsJobsAndEndsOnExactMultiple) {
  Scratch s;
  Records r;
  r.prefs->asyncEnabled = GetParam();
  // With jobs of 64 bytes the 192-byte input fills three jobs exactly. No job comes back short, so
  // the end shows up only as a further job without data.
  constexpr size_t cap = 64;
  std::string data;
  for (int i = 0; i < 3 * static_cast<int>(cap); i++) data += static_cast<char>('a' + i % 26);
  writeFile(s.path("in"), data);
  FILE *f = fopen(s.path("in").c_str(), "rb");
  AsyncReader *reader = AsyncReader_create(r.prefs, cap);
  // The number of jobs tells the two modes apart: 10 with the thread, 2 inline. The checks that
  // follow are the same for both.
  EXPECT_EQ(reader->base.jobCount, GetParam() ? 10 : 2);
  AsyncReader_attachFile(reader, f);
  // The argument is how many bytes must be available, while the result is how many were newly
  // added. Asking for 18 brings in a whole job of 64.
  EXPECT_EQ(AsyncReader_fill(reader, 18), cap);
  EXPECT_EQ(AsyncReader_fill(reader, 18), 0u);  // already covered
  // Consuming 59 of 64 leaves fewer than the 18 asked for next, so the reader has to join: 5 old
  // bytes and 64 new ones make 69, starting at offset 59 of the input.
  AsyncReader_consume(reader, cap - 5);
  // 5 bytes left: the next job is appended behind them in the join buffer
  EXPECT_EQ(AsyncReader_fill(reader, 18), cap);
  EXPECT_EQ(reader->available, cap + 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(reader->data), reader->available),
            data.substr(cap - 5, cap + 5));
  AsyncReader_consume(reader, reader->available);
  // Everything up to offset 128 is consumed, so the third job arrives with nothing in front of it.
  EXPECT_EQ(AsyncReader_fill(reader, cap), cap);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(reader->data), cap), data.substr(2 * cap));
  AsyncReader_consume(reader, cap);
  EXPECT_EQ(AsyncReader_fill(reader, cap), 0u);  // the empty last job
  // Asking again after the end gives 0 once more; the end state lasts.
  EXPECT_EQ(AsyncReader_fill(reader, cap), 0u);
  EXPECT_EQ(reader->available, 0u);
  // Detaching comes before fclose, so the reader does not hold a closed stream when it is
  // destroyed.
  AsyncReader_attachFile(reader, nullptr);
  fclose(f);
  AsyncReader_destroy(reader);
}

INSTANTIATE_TEST_SUITE_P(InlineAndThreaded, FioReader, ::testing::Values(0, 1));

// ---- output names ----

TEST(FioNames, DecompressedNames) {
  struct Row {
    const char *in;
    const char *out;  // nullptr: refused
  };
  // The suffix must belong to the last path component, so "d.zst/x" is refused, and a stem must
  // remain before it, so ".zst" is refused with or without a directory. ".tzst" turns into ".tar"
  // instead of vanishing.
  const Row rows[] = {
      {"a.txt.zst", "a.txt"}, {"a.tzst", "a.tar"}, {"a.zstd", "a"},   {"dir/b.zst", "dir/b"},
      {"a.gz", nullptr},      {"a", nullptr},      {".zst", nullptr}, {"dir/.zst", nullptr},
      {"d.zst/x", nullptr},
  };
  // There is no Records here to manage the global level, so the test sets it and puts 2 back at
  // the end. EXPECT failures do not return early, so that last line is reached.
  FIO_set_verbosity(0);
  for (const Row &row : rows) {
    // The name is not freed by the caller. It is compared at once, before a further call can reuse
    // the buffer behind it.
    const char *got = FIO_decompressedName(row.in, nullptr);
    if (row.out)
      EXPECT_STREQ(got, row.out) << row.in;
    else
      EXPECT_EQ(got, nullptr) << row.in;
  }
  // An output directory replaces the source's whole directory part: "x/y/a.zst" loses "x/y".
  EXPECT_STREQ(FIO_decompressedName("x/y/a.zst", "out"), (std::string("out") + plat::pathSeparator + "a").c_str());
  EXPECT_STREQ(FIO_decompressedName(FIO_stdinMarker, nullptr), FIO_stdoutMarker);
  FIO_set_verbosity(2);
}

TEST(FioNames, CompressedNamesAndFlatDirectory) {
  EXPECT_STREQ(FIO_compressedName("a.txt", nullptr, ".zst"), "a.txt.zst");
  EXPECT_STREQ(FIO_compressedName("dir/file", "out", ".zst"),
               (std::string("out") + plat::pathSeparator + "file.zst").c_str());
  // A directory that already ends in a slash gets no second separator.
  EXPECT_STREQ(FIO_compressedName("dir/file", "out/", ".zst"), "out/file.zst");
  EXPECT_STREQ(FIO_compressedName(FIO_stdinMarker, nullptr, ".zst"), FIO_stdoutMarker);
  // a long name after a short one reuses and grows the buffer
  std::string longName(300, 'n');
  EXPECT_EQ(std::string(FIO_compressedName(longName.c_str(), nullptr, ".gz")), longName + ".gz");
}

TEST(FioNames, CollisionsOnFileNamePart) {
  testing::internal::CaptureStderr();
  // The comparison uses the part after the last separator, so "x/a.txt" and "y/a.txt" clash. The
  // null entry is passed over although it is counted in the length 4.
  const char *collide[] = {"x/a.txt", "b", nullptr, "y/a.txt"};
  EXPECT_EQ(FIO_findNameCollisions(collide, 4), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zstd: a.txt: multiple input files map to the same output file name\n"
            "zstd: no files were processed; --output-dir-mirror can preserve the input directory structure\n");
  const char *distinct[] = {"x/a", "x/b", nullptr};
  EXPECT_EQ(FIO_findNameCollisions(distinct, 3), 0);
}

// ---- preferences and the fatal report ----

TEST(FioPrefs, SettersAndWarnings) {
  Records r;
  // The hint is clamped to the largest int instead of wrapping, and the pass-through flag below is
  // reduced to 0 or 1, so 7 is stored as 1.
  FIO_set_srcSizeHint(r.prefs, 5000000000ull);
  EXPECT_EQ(r.prefs->srcSizeHint, 2147483647);
  FIO_set_passThroughMode(r.prefs, 7);
  EXPECT_EQ(r.prefs->passThroughMode, 1);
  // The job size warning depends on there being no workers, and Records has set level 1, so both
  // are arranged before the capture. The value is stored in spite of the warning.
  FIO_set_nbWorkers(r.prefs, 0);
  FIO_set_verbosity(2);
  testing::internal::CaptureStderr();
  FIO_set_jobSize(r.prefs, 4096);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setting block size is useless in single-thread mode \n");
  EXPECT_EQ(r.prefs->jobSize, 4096);
  // At level 1 the same kind of warning is held back.
  FIO_set_verbosity(1);
  testing::internal::CaptureStderr();
  FIO_set_overlapLog(r.prefs, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(FioPrefs, ShowDefaults) {
  Records r;
  testing::internal::CaptureStderr();
  // The line is printed even at level 1, which Records has set.
  FIO_showPreferences(r.prefs);
  // the memory limit shows the value given by the test
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "--format=.zst --jobsize=0 --memory=134217728 --threads=1 --content-size\n");
}

TEST(FioFatalDeathTest, AdaptiveWithoutWorkers) {
  // The block runs in a child process, so its exit and its settings do not reach this one. The
  // worker count is set first because the adaptive setter checks it. The anchors ^ and $ rule out
  // further messages.
  EXPECT_EXIT(
      {
        FIO_Preferences *p = FIO_newPreferences();
        FIO_set_nbWorkers(p, 0);
        FIO_set_adaptEnabled(p, 1);
      },
      testing::ExitedWithCode(1), "^zstd: error 1 : Adaptive mode is not compatible with single thread mode \n \n$");
}

TEST(FioFatalDeathTest, VerbosityZeroIsSilentAndFiveShowsOrigin) {
  // Level 0 silences the text but not the exit: the status is still the error number, 37.
  EXPECT_EXIT(
      {
        FIO_set_verbosity(0);
        FIO_raiseFatal(37, "Read error");
      },
      testing::ExitedWithCode(37), "^$");
  // Level 5 puts the place of the error on a line before the message. kDigit comes from testsys
  // because the regular expression syntax of gtest differs between platforms.
  EXPECT_EXIT(
      {
        FIO_set_verbosity(5);
        FIO_raiseFatal(37, "Read error");
      },
      testing::ExitedWithCode(37),
      std::string("^zstd: Error defined at .*, line ") + testsys::kDigit + "+ : \nerror 37 : Read error \n$");
}

TEST(FioFatalDeathTest, FatalRemovesTheArmedDestination) {
  Scratch s;
  std::string partial = s.path("partial.zst");
  writeFile(partial, "half");
  // Arming happens in the child and leaves this process untouched, but the file system is shared,
  // so the removal can be seen here afterwards.
  EXPECT_EXIT(
      {
        FIO_armInterruptCleanup(partial.c_str());
        FIO_raiseFatal(70, "Write error : cannot write block : %s", "No space left on device");
      },
      testing::ExitedWithCode(70), "error 70 : Write error : cannot write block : No space left on device");
  EXPECT_FALSE(fs::exists(partial));
}

// ---- checked removal ----

// A file that was replaced after it was processed is not the one to remove;
// neither is anything that is not a regular file.  Refusals return 0.
TEST(FioRemove, RefusesReplacedAndNonRegularFiles) {
  Records r;
  FIO_set_verbosity(2);
  Scratch s;
  std::string src = s.path("src");
  writeFile(src, "processed");
  stat_t processed;
  // This record stands for the file as it was processed. Replacing it afterwards keeps the name
  // and changes the file, which a check by name alone would miss.
  ASSERT_TRUE(UTIL_stat(-1, src.c_str(), &processed));
  std::string other = s.path("other");
  writeFile(other, "replacement");
  ASSERT_EQ(plat::replaceFile(other.c_str(), src.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(FIO_removeFileChecked(src.c_str(), &processed), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zstd: " + src + " changed while processing -- ignored for removal\n");
  EXPECT_EQ(readFile(src), "replacement");

  std::string dir = s.path("dir");
  ASSERT_EQ(plat::makeDirectory(dir.c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  // Without a record there is nothing to compare with, but the check of the file kind still
  // applies.
  EXPECT_EQ(FIO_removeFileChecked(dir.c_str(), nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zstd: Refusing to remove non-regular file " + dir + "\n");
  EXPECT_TRUE(fs::is_directory(dir));

  std::string gone = s.path("gone");
  testing::internal::CaptureStderr();
  EXPECT_EQ(FIO_removeFileChecked(gone.c_str(), nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zstd: Failed to stat " + gone + " while trying to remove it\n");

  // still the processed file, read-only: removed
  stat_t now;
  ASSERT_TRUE(UTIL_stat(-1, src.c_str(), &now));
  ASSERT_EQ(chmod(src.c_str(), 0444), 0);
  // The record is taken again because chmod changes the mode and the change time; it now describes
  // the file just as removal finds it.
  ASSERT_TRUE(UTIL_stat(-1, src.c_str(), &now));
  EXPECT_EQ(FIO_removeFileChecked(src.c_str(), &now), 0);
  EXPECT_FALSE(fs::exists(src));
}

TEST(FioAdapt, LevelStaysInsideBounds) {
  Records r;
  ZSTD_CCtx *cctx = ZSTD_createCCtx();
  r.prefs->adaptMinLevel = 0;
  r.prefs->adaptMaxLevel = 0;
  EXPECT_EQ(FIO_adaptLevel(r.prefs, cctx, 0, true), 0);  // 1 would pass the maximum
  // Lowering would give -1, below the minimum of 0, so the level stays.
  EXPECT_EQ(FIO_adaptLevel(r.prefs, cctx, 0, false), 0);
  r.prefs->adaptMinLevel = -50;
  r.prefs->adaptMaxLevel = 22;
  EXPECT_EQ(FIO_adaptLevel(r.prefs, cctx, -1, true), 1);  // 0 is skipped
  // Going down also steps over 0, from 1 straight to -1.
  EXPECT_EQ(FIO_adaptLevel(r.prefs, cctx, 1, false), -1);
  EXPECT_EQ(FIO_adaptLevel(r.prefs, cctx, ZSTD_maxCLevel(), true), ZSTD_maxCLevel());
  r.prefs->adaptMinLevel = 3;
  // The lower bound holds in the same way: 2 would be under the minimum of 3.
  EXPECT_EQ(FIO_adaptLevel(r.prefs, cctx, 3, false), 3);
  ZSTD_freeCCtx(cctx);
}

// ---- decoding frames made through the library API ----

TEST(FioDecode, FramesFromTheLibraryWithSkippableBetween) {
  Scratch s;
  Records r;
  std::string a = sampleText(300000), b = sampleText(1000) + "tail";
  // Two frames made at different levels, one of them negative, stand around a skippable frame. The
  // skippable one adds nothing to the output or the byte total, which is 300000 + 1004.
  writeFile(s.path("in.zst"), compressWithApi(a, 5) + skippableFrame("meta") + compressWithApi(b, -3));
  EXPECT_EQ(FIO_decompressOne(r.runCtx, r.prefs, s.path("out").c_str(), s.path("in.zst").c_str(), nullptr), 0);
  EXPECT_EQ(readFile(s.path("out")), a + b);
  EXPECT_EQ(r.runCtx->outputBytesTotal, a.size() + b.size());
}

TEST(FioDecode, PatchAppliesToEveryFrame) {
  Scratch s;
  Records r;
  std::string ref = sampleText(200000);
  std::string target = ref.substr(0, 150000) + "changed" + ref.substr(150000);
  writeFile(s.path("ref"), ref);
  // The library uses a prefix for one frame, so the decoder must supply the reference again for
  // the second, and the skippable frame in front must not use it up.
  writeFile(s.path("patch.zst"), skippableFrame("x") + compressWithApi(target, 3, ref) + compressWithApi(target, 3, ref));
  FIO_set_patchMode(r.prefs, 1);
  EXPECT_EQ(FIO_decompressOne(r.runCtx, r.prefs, s.path("out").c_str(), s.path("patch.zst").c_str(),
                              s.path("ref").c_str()),
            0);
  EXPECT_EQ(readFile(s.path("out")), target + target);
}

TEST(FioDecode, OddMemoryLimitFailsTheFileWithAdvice) {
  Scratch s;
  Records r;
  ZSTD_CCtx *cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, 20);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
  // The 3 MiB source is larger than the 1 MiB window, so the library has no reason to shrink the
  // window to the input. Without a content size, the frame header has to state the window itself.
  std::string src = sampleText(3 << 20);
  std::string out(ZSTD_compressBound(src.size()), '\0');
  out.resize(ZSTD_compress2(cctx, out.data(), out.size(), src.data(), src.size()));
  ZSTD_freeCCtx(cctx);
  writeFile(s.path("w.zst"), out);
  FIO_set_memLimit(r.prefs, 1);  // below anything the library accepts
  testing::internal::CaptureStderr();
  EXPECT_EQ(FIO_decompressOne(r.runCtx, r.prefs, s.path("out").c_str(), s.path("w.zst").c_str(), nullptr), 1);
  std::string err = testing::internal::GetCapturedStderr();
  // Window log 20 means 1 << 20 = 1048576 bytes, so the advice names 20 for --long and 1MB for
  // --memory.
  EXPECT_NE(err.find("Window size larger than maximum : 1048576 > 1 \n"), std::string::npos) << err;
  EXPECT_NE(err.find("Use --long=20 or --memory=1MB \n"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(s.path("out")));
}

TEST(FioCompress, EmptyDictionaryMeansNone) {
  Scratch s;
  Records r;
  writeFile(s.path("empty.dict"), "");
  std::string text = sampleText(5000);
  writeFile(s.path("in"), text);
  ZSTD_compressionParameters params{};
  EXPECT_EQ(FIO_compressOne(r.runCtx, r.prefs, s.path("in.zst").c_str(), s.path("in").c_str(),
                            s.path("empty.dict").c_str(), 3, params),
            0);
  std::string frame = readFile(s.path("in.zst"));
  std::string back(text.size(), '\0');
  // Decoding here uses no dictionary, so it would fail if the frame had been made to depend on
  // one.
  EXPECT_EQ(ZSTD_decompress(back.data(), back.size(), frame.data(), frame.size()), text.size());
  EXPECT_EQ(back, text);
}

// Standard output opened for appending: forced sparse output must not
// drop the zeros (seeks do not move an appending descriptor's writes).
TEST(FioDecode, AppendingStdoutGetsEveryZero) {
  Scratch s;
  std::string data = "head" + std::string(200000, '\0') + "tail";
  writeFile(s.path("z.zst"), compressWithApi(data, 1));
  writeFile(s.path("out"), "before");
  if (!testsys::kHasFork) GTEST_SKIP() << "no child process as a copy of this one to own the redirected output";
  // Text still buffered here would be copied into the child and flushed there into the redirected
  // file, ahead of the decoded data.
  fflush(stdout);
  int status = testsys::exitStatusInChild(
      [](void *arg) {
        const Scratch &s = *static_cast<const Scratch *>(arg);
        int fd = open(s.path("out").c_str(), O_WRONLY | O_APPEND);
        // Descriptor 1 is redirected in the child alone, so this process keeps its own standard
        // output. The lambda captures nothing, as it is passed as a plain function with s as its
        // argument.
        dup2(fd, 1);
        Records r;
        r.prefs->sparseMode = 2;
        int rc = FIO_decompressOne(r.runCtx, r.prefs, FIO_stdoutMarker, s.path("z.zst").c_str(), nullptr);
        // The flush brings buffered output into the file before the result becomes the exit
        // status.
        fflush(stdout);
        return rc;
      },
      &s);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(s.path("out")), "before" + data);
}

TEST(FioFatalDeathTest, ForeignFormatsAreRefused) {
  Scratch s;
  writeFile(s.path("in"), "data");
  std::string in = s.path("in"), out = s.path("in.gz");
  // The expected text is an unanchored regular expression, so its parentheses are escaped and
  // other output may surround it.
  EXPECT_EXIT(
      {
        Records r;
        FIO_set_verbosity(1);
        FIO_set_format(r.prefs, formatGzip);
        FIO_compressOne(r.runCtx, r.prefs, out.c_str(), in.c_str(), nullptr, 3, ZSTD_compressionParameters{});
      },
      testing::ExitedWithCode(20),
      "file cannot be compressed as gzip \\(zstd compiled without ZSTD_GZCOMPRESS\\) -- ignored");
  // the armed, partly written destination does not stay behind
  EXPECT_FALSE(fs::exists(out));
}
