// The command line through its record: numeric readers, the option parser,
// parameter strings, invocation names and the help text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmdline.h"
#include "env.h"
#include "testsys.h"

namespace {

// What one parser run left behind. The names are copied into strings because parse() frees the
// tables they came from before it returns.
struct Parsed {
  CliState s;
  ParseResult r;
  std::vector<std::string> inputs;
  std::vector<std::string> lists;
  int displayLevel;
};

// Runs the parser on a fresh state, with argv0 put in front as in a real argv. The count passed on
// includes it, and both tables get room for one name per argument. Some bad numbers end the
// process inside this call, so tests of those wrap it in EXPECT_EXIT; other errors come back in r.
Parsed parse(std::vector<const char *> args, const char *argv0 = "zstd") {
  Parsed p;
  CLI_initState(&p.s, argv0);
  args.insert(args.begin(), argv0);
  FileNameTable *in = UTIL_newFileNameTable(args.size());
  FileNameTable *lists = UTIL_newFileNameTable(args.size());
  p.r = CLI_parseArgs(&p.s, static_cast<int>(args.size()), args.data(), in, lists);
  for (size_t i = 0; i < in->count; i++) p.inputs.push_back(in->fileNames[i]);
  for (size_t i = 0; i < lists->count; i++) p.lists.push_back(lists->fileNames[i]);
  UTIL_dropFileNameTable(in);
  UTIL_dropFileNameTable(lists);
  p.displayLevel = p.s.displayLevel;
  return p;
}

// rest is the text the reader must leave unread, with p moved up to it.
struct U32Row {
  const char *text;
  unsigned value;
  const char *rest;
};

// K, M and G multiply by powers of 1024 and may be followed by B, i or iB. A B with no such letter
// before it is no suffix, so "7Bi" reads 7 and leaves "Bi". Empty text reads as 0 without an
// error. "4194303K" is 4294966272, the largest multiple of 1024 that fits 32 bits.
TEST(CliNumbers, U32Grammar) {
  const U32Row rows[] = {
      {"0", 0, ""},          {"19", 19, ""},           {"1K", 1024, ""},         {"1KB", 1024, ""},
      {"1KiB", 1024, ""},    {"2Mi", 2097152, ""},     {"3GiB", 3221225472u, ""}, {"4294967295", 4294967295u, ""},
      {"12x", 12, "x"},      {"", 0, ""},              {"5KiBq", 5120, "q"},     {"4194303K", 4294966272u, ""},
      {"7Bi", 7, "Bi"},
  };
  for (const U32Row &row : rows) {
    const char *p = row.text;
    EXPECT_EQ(readU32Arg(&p), row.value) << row.text;
    EXPECT_STREQ(p, row.rest) << row.text;
    p = row.text;
    // A start value that no row expects shows that the reader stores its result, zeros included.
    unsigned v = 1234;
    EXPECT_EQ(readU32ArgChecked(&p, &v), 0) << row.text;
    EXPECT_EQ(v, row.value) << row.text;
  }
}

// The limit is 2^32 - 1. "4294967296", "4194304K", "4096M" and "4G" are all exactly 2^32, one too
// many, while "42949672950" overflows on its last digit. On failure the checked reader returns 1
// and leaves v as it was.
TEST(CliNumbers, U32OverflowBounds) {
  for (const char *text : {"4294967296", "42949672950", "4194304K", "4096M", "4G", "99999999999"}) {
    const char *p = text;
    unsigned v = 77;
    EXPECT_EQ(readU32ArgChecked(&p, &v), 1) << text;
    EXPECT_EQ(v, 77u) << text;
  }
  // The unchecked reader ends the process with status 1, which is why it runs in a death test.
  EXPECT_EXIT({ const char *p = "4G"; readU32Arg(&p); }, testing::ExitedWithCode(1),
              "error: numeric value overflows 32-bit unsigned int \n");
}

TEST(CliNumbers, SizeAndInt) {
  const char *p = "18446744073709551615";
  EXPECT_EQ(readSizeArg(&p), SIZE_MAX);
  p = "17179869183G";
  // 17179869183 is 2^34 - 1, so times 2^30 it still fits 64 bits; one more makes exactly 2^64 and
  // must be refused. The figures assume a 64-bit size_t.
  EXPECT_EQ(readSizeArg(&p), size_t{17179869183} << 30);
  EXPECT_EXIT({ const char *q = "17179869184G"; readSizeArg(&q); }, testing::ExitedWithCode(1),
              "error: numeric value overflows size_t \n");
  p = "-5";
  EXPECT_EQ(readIntArg(&p), -5);
  p = "2147483647";
  EXPECT_EQ(readIntArg(&p), INT_MAX);
  EXPECT_EXIT({ const char *q = "2147483648"; readIntArg(&q); }, testing::ExitedWithCode(1),
              "error: numeric value overflows 32-bit int \n");
}

TEST(CliParse, ShortGroups) {
  Parsed p = parse({"-19"});
  EXPECT_EQ(p.s.cLevel, 19);
  EXPECT_EQ(p.s.dictLevel, 19);
  p = parse({"-1K"});
  EXPECT_EQ(p.s.cLevel, 1024);
  // A number ends at the first character that cannot belong to it, and the group goes on from
  // there: 4K gives 4096, then q lowers the display level.
  p = parse({"-B4Kq"});
  EXPECT_EQ(p.s.jobSize, 4096u);
  EXPECT_EQ(p.displayLevel, 1);
  // -P takes a percentage, so 50 is stored as 0.5. A p followed by a number sets the benchmark's
  // extra parameter; only a bare p asks for the pause, as "-T1p" shows below.
  p = parse({"-T4", "-e7", "-i0", "-s5", "-M2M", "-P50", "-p7"});
  EXPECT_EQ(p.s.nbWorkers, 4);
  EXPECT_TRUE(p.s.threadsRequested);
  EXPECT_EQ(p.s.lastLevel, 7);
  EXPECT_EQ(p.s.benchSeconds, 0u);
  EXPECT_EQ(p.s.dictSelectivity, 5u);
  EXPECT_EQ(p.s.memLimit, 2097152u);
  EXPECT_DOUBLE_EQ(p.s.syntheticRatio, 0.5);
  EXPECT_EQ(p.s.benchSettings.extraParam, 7);
  EXPECT_FALSE(p.s.pauseAtEnd);
  // One thread does not count as a request for threads, unlike the four above.
  p = parse({"-T1p"});
  EXPECT_FALSE(p.s.threadsRequested);
  EXPECT_TRUE(p.s.pauseAtEnd);
  // Benchmark mode wins over d in either order; d after b also narrows the benchmark to decoding.
  p = parse({"-bd"});
  EXPECT_EQ(p.s.opMode, OpMode::bench);
  EXPECT_EQ(p.s.benchSettings.benchMode, BenchMode::decodeOnly);
  p = parse({"-db"});
  EXPECT_EQ(p.s.opMode, OpMode::bench);
  p = parse({"-d"});
  EXPECT_EQ(p.s.opMode, OpMode::decompress);
}

// These values fit 32 unsigned bits but not an int. They must stop at INT_MAX: a plain cast would
// turn 4294967295 into -1 and 3000000000 into -1294967296. The job size is held in a wider type,
// so 5G stays whole.
TEST(CliParse, LargeNumbersSaturate) {
  Parsed p = parse({"-4294967295"});
  EXPECT_EQ(p.s.cLevel, INT_MAX);
  p = parse({"-T3000000000", "-e3000000000"});
  EXPECT_EQ(p.s.nbWorkers, INT_MAX);
  EXPECT_EQ(p.s.lastLevel, INT_MAX);
  p = parse({"--threads=4294967295"});
  EXPECT_EQ(p.s.nbWorkers, INT_MAX);
  p = parse({"--jobsize=5G"});
  EXPECT_EQ(p.s.jobSize, 5ull << 30);
}

TEST(CliParse, NextFieldRule) {
  Parsed p = parse({"-o"});
  EXPECT_EQ(p.r, ParseResult::failed);
  // A next word that starts with a dash is not taken as the value, so -o fails as it does with
  // nothing after it.
  p = parse({"-o", "-k"});
  EXPECT_EQ(p.r, ParseResult::failed);
  // The k is read as another option of the group, not as the file name, and the name comes from
  // the next word. The word after that is an input.
  p = parse({"-ok", "out", "in"});
  EXPECT_EQ(p.r, ParseResult::ok);
  EXPECT_STREQ(p.s.outputName, "out");
  EXPECT_FALSE(p.s.removeSource);
  EXPECT_EQ(p.inputs, std::vector<std::string>{"in"});
  p = parse({"-o=x.zst", "-D=d"});
  EXPECT_STREQ(p.s.outputName, "x.zst");
  EXPECT_STREQ(p.s.dictName, "d");
  p = parse({"--threads", "4", "--memlimit-decompress=1M"});
  EXPECT_EQ(p.s.nbWorkers, 4);
  EXPECT_EQ(p.s.memLimit, 1048576u);
  // Text after this option's name is not checked: the X is ignored and the value comes from the
  // next word.
  p = parse({"--memlimitX", "5"});
  EXPECT_EQ(p.s.memLimit, 5u);
  p = parse({"--memory=3"});
  EXPECT_EQ(p.s.memLimit, 3u);
  p = parse({"--filelist=a", "--filelist", "b"});
  EXPECT_EQ(p.lists, (std::vector<std::string>{"a", "b"}));
  // An empty value after "=" is a failure, just like a missing one.
  p = parse({"--output-dir-flat="});
  EXPECT_EQ(p.r, ParseResult::failed);
}

// A long option's number must use up its whole text, or the process exits. In a short group the
// same leftover is tried as the next option letter, so "-T4x" comes back as bad usage naming "-x".
TEST(CliParse, StrictNumbers) {
  EXPECT_EXIT(parse({"--threads=4x"}), testing::ExitedWithCode(1),
              "error: only numeric values with optional suffixes K, KB, KiB, M, MB, MiB, G, GB, GiB are allowed \n");
  EXPECT_EXIT(parse({"--maxdict=5000000000"}), testing::ExitedWithCode(1),
              "error: numeric value overflows 32-bit unsigned int \n");
  EXPECT_EXIT(parse({"--stream-size=99999999999999999999"}), testing::ExitedWithCode(1),
              "error: numeric value overflows size_t \n");
  Parsed p = parse({"-T4x"});
  EXPECT_EQ(p.r, ParseResult::badUsage);
  EXPECT_STREQ(p.s.badOption, "-x");
}

TEST(CliParse, LongOptions) {
  // --fast=N stands for level -N, so 0 is refused and a huge N stops at the library's lowest
  // level. With a number the dictionary level follows; the bare form sets only cLevel to -1 and
  // leaves dictLevel at 3.
  Parsed p = parse({"--fast=0"});
  EXPECT_EQ(p.r, ParseResult::badUsage);
  EXPECT_STREQ(p.s.badOption, "--fast=0");
  p = parse({"--fast=999999"});
  EXPECT_EQ(p.s.cLevel, ZSTD_minCLevel());
  EXPECT_EQ(p.s.dictLevel, ZSTD_minCLevel());
  p = parse({"--fast"});
  EXPECT_EQ(p.s.cLevel, -1);
  EXPECT_EQ(p.s.dictLevel, 3);
  p = parse({"--fastx"});
  EXPECT_EQ(p.r, ParseResult::badUsage);
  // Only the exact lower-case word selects logical cores; the upper-case spelling falls back to
  // physical.
  for (const char *v : {"--auto-threads=physical", "--auto-threads=LOGICAL"})
    EXPECT_EQ(parse({v}).s.coreKind, CoreKind::physical) << v;
  EXPECT_EQ(parse({"--auto-threads=logical"}).s.coreKind, CoreKind::logical);
  p = parse({"--format=gzip"});
  EXPECT_EQ(p.r, ParseResult::badUsage);
  // A bare --long turns on long-distance matching without replacing a window size already given.
  p = parse({"--zstd=wlog=23", "--long"});
  EXPECT_EQ(p.s.comprParams.windowLog, 23u);
  EXPECT_TRUE(p.s.ldmFlag);
  p = parse({"--long=30"});
  EXPECT_EQ(p.s.comprParams.windowLog, 30u);
  p = parse({"--long", "--max"});
  EXPECT_EQ(p.s.comprParams.windowLog, 31u);
  EXPECT_EQ(p.s.comprParams.strategy, 9);
  EXPECT_EQ(p.s.ldmBucketSizeLog, 8u);
  // An explicit memory limit wins over the 2147483648 bytes, 2^31, that --patch-apply sets when
  // none is given.
  p = parse({"--patch-apply", "ref", "-M5"});
  EXPECT_EQ(p.s.opMode, OpMode::decompress);
  EXPECT_STREQ(p.s.patchRefName, "ref");
  EXPECT_EQ(p.s.memLimit, 5u);
  p = parse({"--patch-apply=ref"});
  EXPECT_EQ(p.s.memLimit, 2147483648u);
  p = parse({"--adapt"});
  EXPECT_TRUE(p.s.adaptMode);
  // Training names its output "dictionary" only when there is no -o, even if -o came earlier on
  // the line.
  p = parse({"--train"});
  EXPECT_EQ(p.s.opMode, OpMode::train);
  EXPECT_STREQ(p.s.outputName, "dictionary");
  p = parse({"-o", "d2", "--train-legacy=s=5"});
  EXPECT_STREQ(p.s.outputName, "d2");
  EXPECT_EQ(p.s.trainAlgo, TrainAlgo::legacy);
  EXPECT_EQ(p.s.dictSelectivity, 5u);
  p = parse({"--train-cover"});
  EXPECT_EQ(p.s.coverSettings.d, 0u);
  EXPECT_EQ(p.s.trainAlgo, TrainAlgo::cover);
  p = parse({"--train-coverx"});
  EXPECT_EQ(p.r, ParseResult::badUsage);
  // For opposite switches the later one wins, so the checksum ends up off. The last check shows
  // that none of these options turns on overwriting.
  p = parse({"--check", "--no-check", "--sparse", "--no-asyncio", "--exclude-compressed", "--no-dictID"});
  EXPECT_EQ(p.s.now.checksumFlag, 0);
  EXPECT_EQ(p.s.now.sparseMode, 2);
  EXPECT_EQ(p.s.now.asyncEnabled, 0);
  EXPECT_EQ(p.s.now.skipCompressed, 1);
  EXPECT_EQ(p.s.now.dictIDFlag, 0);
  EXPECT_FALSE(p.s.now.overwrite);
  p = parse({"--bogus"});
  EXPECT_EQ(p.r, ParseResult::badUsage);
  EXPECT_STREQ(p.s.badOption, "--bogus");
  // Help is reported although an unknown option follows it.
  EXPECT_EQ(parse({"--help", "--bogus"}).r, ParseResult::longHelp);
  // overlapping prefixes: the longer name is tried first
  p = parse({"--trace", "log", "f"});
  EXPECT_EQ(p.inputs, std::vector<std::string>{"f"});
  // Here f must stay an input; if the word were matched as --trace, f would be taken as its value.
  // The child process keeps any global effect of the option away from later tests.
  EXPECT_EXIT(
      {
        Parsed q = parse({"--trace-file-stat", "f"});
        exit(q.inputs == std::vector<std::string>{"f"} ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  p = parse({"--adapt=max=7"});
  EXPECT_TRUE(p.s.adaptMode);
  EXPECT_EQ(p.s.adaptHigh, 7);
  // Each trainer keeps its own settings, so both d values survive while the last option chooses
  // the algorithm.
  p = parse({"--train-fastcover=d=6", "--train-cover=d=7"});
  EXPECT_EQ(p.s.trainAlgo, TrainAlgo::cover);
  EXPECT_EQ(p.s.fastCoverSettings.d, 6u);
  EXPECT_EQ(parse({"-qV"}).r, ParseResult::version);
}

// Before "--" a lone dash means standard input and is stored as STDIN_NAME. After it words are
// kept as they are, a second "--" included, and -f is a file name, which is why overwrite stays
// false.
TEST(CliParse, FileNames) {
  Parsed p = parse({"a", "-", "--", "-f", "-", "--"});
  EXPECT_EQ(p.inputs, (std::vector<std::string>{"a", STDIN_NAME, "-f", "-", "--"}));
  EXPECT_TRUE(p.s.filesOnly);
  EXPECT_FALSE(p.s.now.overwrite);
}

// What a program name alone must set, with no arguments given.
struct AliasRow {
  const char *argv0;
  OpMode mode;
  int format;
  bool removeSource;
  bool toStdout;
  int level;
};

// Folders are cut off at either kind of slash and ".exe" is ignored for the lookup, though
// invokedName keeps it. A name not known, such as "zstdx", acts like plain zstd. The rows with
// level 3 hold only while ZSTD_CLEVEL is unset.
TEST(CliParse, InvocationNames) {
  const AliasRow rows[] = {
      {"zstd", OpMode::compress, 0, false, false, 3},
      {"/usr/bin/unzstd", OpMode::decompress, 0, false, false, 3},
      {"C:\\Tools\\gunzip.exe", OpMode::decompress, 0, true, false, 3},
      {"zcat", OpMode::decompress, 0, false, true, 3},
      {"gzcat", OpMode::decompress, 0, false, true, 3},
      {"gzip", OpMode::compress, 1, true, false, 6},
      {"xz", OpMode::compress, 2, true, false, 3},
      {"unlzma", OpMode::decompress, 3, true, false, 3},
      {"lz4", OpMode::compress, 4, false, false, 3},
      {"zstdx", OpMode::compress, 0, false, false, 3},
  };
  for (const AliasRow &row : rows) {
    Parsed p = parse({}, row.argv0);
    EXPECT_EQ(p.s.opMode, row.mode) << row.argv0;
    EXPECT_EQ(p.s.compressionFormat, row.format) << row.argv0;
    EXPECT_EQ(p.s.removeSource, row.removeSource) << row.argv0;
    // outputName may be null, so that is tested before strcmp reads it.
    EXPECT_EQ(p.s.outputName != nullptr && strcmp(p.s.outputName, STDOUT_NAME) == 0, row.toStdout) << row.argv0;
    EXPECT_EQ(p.s.cLevel, row.level) << row.argv0;
  }
  Parsed cat = parse({}, "zstdcat");
  EXPECT_EQ(cat.displayLevel, 1);
  EXPECT_EQ(cat.s.now.passThroughMode, 1);
  EXPECT_TRUE(cat.s.now.overwrite);
  // This name sets 0 workers, where the plain default is -1.
  EXPECT_EQ(parse({}, "zstdmt").s.nbWorkers, 0);
  EXPECT_STREQ(parse({}, "C:\\Tools\\gunzip.exe").s.invokedName, "gunzip.exe");
}

// A bad value in the environment falls back to the default instead of ending the process: "5x" has
// text left over and "4G" overflows, so both give 3. A number too large for an int stops at
// INT_MAX.
TEST(CliParse, Environment) {
  struct Row {
    const char *value;
    int level;
  };
  const Row rows[] = {{"-5", -5}, {"+7", 7}, {"5x", 3}, {"4G", 3}, {"", 3}, {"3000000000", INT_MAX}};
  for (const Row &row : rows) {
    plat::setEnvironment("ZSTD_CLEVEL", row.value);
    EXPECT_EQ(parse({}).s.cLevel, row.level) << row.value;
  }
  plat::setEnvironment("ZSTD_CLEVEL", "8");
  // The level that comes with the gzip name outranks the variable.
  EXPECT_EQ(parse({}, "gzip").s.cLevel, 6);
  // Variables outlive the test within this process, so they are removed again; tests that expect
  // the defaults depend on it.
  testsys::unsetEnvironment("ZSTD_CLEVEL");
  plat::setEnvironment("ZSTD_NBTHREADS", "4");
  Parsed p = parse({});
  EXPECT_EQ(p.s.nbWorkers, 4);
  // A thread count from the environment is used but does not count as requested on the command
  // line.
  EXPECT_FALSE(p.s.threadsRequested);
  // A negative count is rejected. The -1 seen next is the ordinary default, as the call with 9
  // proves by returning its own fallback.
  plat::setEnvironment("ZSTD_NBTHREADS", "-1");
  EXPECT_EQ(parse({}).s.nbWorkers, -1);
  EXPECT_EQ(CLI_workersFromEnv(9), 9);
  testsys::unsetEnvironment("ZSTD_NBTHREADS");
}

TEST(CliParams, ZstdParams) {
  Parsed p = parse({"--zstd=wlog=23,clog=23,hlog=22,slog=6,mml=5,tlen=48,strat=6"});
  // This refers to the member inside p, so it must be read before p is assigned again below.
  const ZSTD_compressionParameters &c = p.s.comprParams;
  EXPECT_EQ(p.r, ParseResult::ok);
  EXPECT_EQ(c.windowLog, 23u);
  EXPECT_EQ(c.chainLog, 23u);
  EXPECT_EQ(c.hashLog, 22u);
  EXPECT_EQ(c.searchLog, 6u);
  EXPECT_EQ(c.minMatch, 5u);
  EXPECT_EQ(c.targetLength, 48u);
  EXPECT_EQ(c.strategy, 6);
  // Long and short names set the same field and the last one wins, so wlog=1K replaces 23 with
  // 1024.
  p = parse({"--zstd=windowLog=23,ovlog=4,ldmHashLog=20,lmml=64,lblog=3,lhrlog=5,wlog=1K"});
  EXPECT_EQ(p.s.comprParams.windowLog, 1024u);
  EXPECT_EQ(p.s.overlapLog, 4u);
  EXPECT_EQ(p.s.ldmHashLog, 20u);
  EXPECT_EQ(p.s.ldmMinMatch, 64u);
  EXPECT_EQ(p.s.ldmBucketSizeLog, 3u);
  EXPECT_EQ(p.s.ldmHashRateLog, 5u);
  // no range check, but a number the strategy type cannot hold stops at 15
  EXPECT_EQ(parse({"--zstd=strat=12"}).s.comprParams.strategy, 12);
  EXPECT_EQ(parse({"--zstd=strat=4294967295"}).s.comprParams.strategy, 15);
  // In turn: a trailing comma, text after a number, an empty list, a strategy given by name, and
  // an unknown key.
  for (const char *bad : {"--zstd=wlog=23,", "--zstd=wlog=23x", "--zstd=", "--zstd=strategy=btopt", "--zstd=foo=1"})
    EXPECT_EQ(parse({bad}).r, ParseResult::badUsage) << bad;
}

// Each bound is first limited to the library's range, and a missing one takes the library's limit.
// A minimum above the maximum is bad usage.
TEST(CliParams, AdaptBounds) {
  Parsed p = parse({"--adapt=min=5,max=3"});
  EXPECT_EQ(p.r, ParseResult::badUsage);
  p = parse({"--adapt=min=-999999,max=99"});
  EXPECT_EQ(p.s.adaptLow, ZSTD_minCLevel());
  EXPECT_EQ(p.s.adaptHigh, ZSTD_maxCLevel());
  EXPECT_TRUE(p.s.adaptMode);
  p = parse({"--adapt=min=3"});
  EXPECT_EQ(p.s.adaptLow, 3);
  EXPECT_EQ(p.s.adaptHigh, ZSTD_maxCLevel());
  EXPECT_EQ(parse({"--adapt=mid=3"}).r, ParseResult::badUsage);
}

TEST(CliParams, TrainerSpecs) {
  // split is a percentage, so 80 becomes 0.8. shrink=2 both turns shrinking on and sets the
  // allowed regression to 2; the bare word used below sets it to 1.
  Parsed p = parse({"--train-cover=k=50,d=8,steps=4,split=80,shrink=2"});
  const ZDICT_cover_params_t &c = p.s.coverSettings;
  EXPECT_EQ(c.k, 50u);
  EXPECT_EQ(c.d, 8u);
  EXPECT_EQ(c.steps, 4u);
  EXPECT_DOUBLE_EQ(c.splitPoint, 0.8);
  EXPECT_EQ(c.shrinkDict, 1u);
  EXPECT_EQ(c.shrinkDictMaxRegression, 2u);
  p = parse({"--train-fastcover=k=40,f=18,accel=3,shrink"});
  EXPECT_EQ(p.s.fastCoverSettings.k, 40u);
  // A parameter left out of the list reads 0 here, even where others are given.
  EXPECT_EQ(p.s.fastCoverSettings.d, 0u);
  EXPECT_EQ(p.s.fastCoverSettings.f, 18u);
  EXPECT_EQ(p.s.fastCoverSettings.accel, 3u);
  EXPECT_EQ(p.s.fastCoverSettings.shrinkDictMaxRegression, 1u);
  EXPECT_EQ(parse({"--train-legacy=selectivity=5"}).s.dictSelectivity, 5u);
  for (const char *bad : {"--train-legacy=s=5,x=1", "--train-legacy=x=5", "--train-cover=k=1,", "--train-fastcover=z=1"})
    EXPECT_EQ(parse({bad}).r, ParseResult::badUsage) << bad;
}

TEST(CliParse, DefaultsAreTheDocumentedOnes) {
  Parsed p = parse({});
  EXPECT_EQ(p.s.cLevel, 3);
  // One below the lowest level, so it cannot be mistaken for a level the user gave.
  EXPECT_EQ(p.s.lastLevel, ZSTD_minCLevel() - 1);
  EXPECT_EQ(p.s.nbWorkers, -1);
  EXPECT_EQ(p.s.overlapLog, 9999u);
  EXPECT_STREQ(p.s.outputSuffix, ".zst");
  EXPECT_EQ(p.s.fastCoverSettings.f, 20u);
  EXPECT_DOUBLE_EQ(p.s.fastCoverSettings.splitPoint, 0.75);
  EXPECT_DOUBLE_EQ(p.s.coverSettings.splitPoint, 1.0);
  // 110 times 1024 bytes.
  EXPECT_EQ(p.s.dictSizeLimit, 112640u);
  EXPECT_EQ(p.s.trainAlgo, TrainAlgo::fastcover);
  EXPECT_DOUBLE_EQ(p.s.syntheticRatio, -1.0);
  EXPECT_EQ(p.s.benchSettings.seconds, 3u);
}

TEST(CliVersion, LibraryMustMatchItsHeaders) {
  EXPECT_TRUE(CLI_checkLibraryVersion(ZSTD_versionString()));
  testing::internal::CaptureStderr();
  // The made-up version must differ from that of the headers, or this half of the test fails. The
  // expected message takes the header version from the macro, so it follows an update.
  EXPECT_FALSE(CLI_checkLibraryVersion("1.6.0"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("Error : incorrect library version (expecting : ") + ZSTD_VERSION_STRING +
                " ; actual : 1.6.0 ) \nPlease update library to version " + ZSTD_VERSION_STRING +
                ", or use stand-alone zstd binary \n");
}

// Every long option appears in the help, except the ones kept out of it on
// purpose (aliases, test hooks and the rarely used spellings).
TEST(CliHelp, OptionsAndHelpAgree) {
  testing::internal::CaptureStdout();
  CLI_printHelp("zstd");
  std::string help = testing::internal::GetCapturedStdout();
  // "--no-x" and "--x" are both documented by "--[no-]x"
  auto documented = [&](std::string name) {
    // The space in front keeps a match from starting inside a longer word. Nothing checks where
    // the name ends, so a longer option with the same beginning also satisfies this.
    if (help.find(" " + name) != std::string::npos) return true;
    // Dropping the first five characters turns "--no-check" into "--[no-]check".
    if (name.rfind("--no-", 0) == 0) name = "--[no-]" + name.substr(5);
    else if (help.find("--[no-]" + name.substr(2)) != std::string::npos) return true;
    return help.find(" " + name) != std::string::npos;
  };
  const char *undocumented[] = {
      "--list", "--compress", "--uncompress", "--content-size", "--no-content-size", "--fake-stdin-is-console",
      "--fake-stdout-is-console", "--fake-stderr-is-console", "--trace-file-stat", "--show-default-cparams",
      "--adapt=", "--memlimit-decompress", "--memlimit", "--memory", "--block-size", "--zstd=", "--threads",
  };
  for (size_t i = 0; i < CLI_longOptionCount(); i++) {
    const char *name = CLI_longOptionName(i);
    bool skip = false;
    // Names must match exactly: "--adapt=" is excused here, but "--adapt" still has to be in the
    // help.
    for (const char *u : undocumented) skip = skip || strcmp(u, name) == 0;
    if (skip) continue;
    EXPECT_TRUE(documented(name)) << name;
  }
  // and the reverse: every option the help names is one the parser knows
  size_t pos = 0;
  // Two spaces before the dashes mark an entry in the option list; a mention after a single space
  // in running text is passed over.
  while ((pos = help.find("  --", pos)) != std::string::npos) {
    // The word stops before any value, so "--long[=#]" would give "--long". An entry written
    // "--[no-]x" is cut at the bracket to "--", which is skipped below.
    size_t end = help.find_first_of(" [=\n", pos + 2);
    std::string word = help.substr(pos + 2, end - pos - 2);
    // Moving on from the end of the word keeps the search advancing; if no end was found, the next
    // find fails and the loop stops.
    pos = end;
    if (word == "--" || word.rfind("--[no-]", 0) == 0) continue;
    bool known = false;
    // It is enough for the word to begin a known name, because some names in the table carry the
    // "=" that was cut off here.
    for (size_t i = 0; i < CLI_longOptionCount(); i++)
      known = known || std::string(CLI_longOptionName(i)).rfind(word, 0) == 0;
    EXPECT_TRUE(known) << word;
  }
}

}  // namespace
