// The benchmark's report of decoded data that does not match its source.
#include <gtest/gtest.h>

#include <string>

#include "benchzstd.h"

namespace {

// The decoded data must be as long as the source, because the source's size alone is passed on.
// The block sizes should add up to that length.
std::string report(const std::string &src, const std::string &decoded, std::initializer_list<size_t> blocks) {
  testing::internal::CaptureStderr();
  BENCH_reportMismatch(src.data(), decoded.data(), src.size(), blocks.begin(), blocks.size(), 1);
  return testing::internal::GetCapturedStderr();
}

TEST(BenchMismatch, NamesTheBlockHoldingTheDifference) {
  // two inputs cut in blocks of 1000 bytes: 1000 + 500, then 1000
  std::string src(2500, 'a');
  std::string decoded = src;
  // 1600 - 1000 - 500 = 100, so the byte lies 100 into the third block, which is sample 2 counting
  // from 0.
  decoded[1600] = 'b';
  EXPECT_EQ(report(src, decoded, {1000, 500, 1000}),
            "Decoding error at pos 1600 (sample 2, chunk 0, pos 100) \n"
            "origin: 61 61 61 61 61  :61:  61 61  \n"
            "decode: 61 61 61 61 61  :62:  61 61  \n");
}

TEST(BenchMismatch, ChunksOfOneBlockAndTheEdges) {
  std::string src(300000, 'a');
  src[0] = 'x';
  std::string decoded = src;
  decoded[200000] = 'b';
  // The chunk number rises to 1 inside the single block, but the last position still counts from
  // the start of the block.
  EXPECT_EQ(report(src, decoded, {300000}),
            "Decoding error at pos 200000 (sample 0, chunk 1, pos 200000) \n"
            "origin: 61 61 61 61 61  :61:  61 61  \n"
            "decode: 61 61 61 61 61  :62:  61 61  \n");
  // at the first byte nothing precedes, at the last nothing follows
  decoded = src;
  // The copy above dropped the earlier change. Cut to two bytes, the input has one neighbour after
  // the difference and none before it.
  decoded[0] = 'y';
  EXPECT_EQ(report(src.substr(0, 2), decoded.substr(0, 2), {2}),
            "Decoding error at pos 0 (sample 0, chunk 0, pos 0) \n"
            "origin:  :78:  61  \n"
            "decode:  :79:  61  \n");
  EXPECT_EQ(report("abc", "abd", {3}),
            "Decoding error at pos 2 (sample 0, chunk 0, pos 2) \n"
            "origin: 61 62  :63:   \n"
            "decode: 61 62  :64:   \n");
  EXPECT_EQ(report("abc", "abc", {3}), "no difference detected\n");
}

}  // namespace
