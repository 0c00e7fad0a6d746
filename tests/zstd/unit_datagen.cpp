// The data generators are bit-exact: fixed digests pin their output.
#include <gtest/gtest.h>

#include <xxhash.h>
#include <zstd.h>

#include <set>
#include <string>
#include <vector>

#include "datagen.h"

namespace {

// The returned count must equal the requested size, so a short text fails in whichever test asked
// for it.
std::vector<unsigned char> lorem(size_t size, unsigned seed) {
  std::vector<unsigned char> v(size);
  EXPECT_EQ(gen_lorem(v.data(), size, seed), size);
  return v;
}

std::vector<unsigned char> synthetic(size_t size, double m, double l, unsigned seed) {
  std::vector<unsigned char> v(size);
  gen_synthetic(v.data(), size, m, l, seed);
  return v;
}

// The hash seed is fixed at 0, as the digests in the tables were taken with it.
unsigned long long digest(const std::vector<unsigned char> &v) { return XXH64(v.data(), v.size(), 0); }

TEST(Datagen, RandomStep) {
  uint32_t s = 0;
  // Starting from state 0 the step yields the constant rotated left by 13 bits, so a zero seed
  // does not stay at zero.
  EXPECT_EQ(gen_rand(&s), ((2246822519u << 13) | (2246822519u >> 19)));
  uint32_t a = 5, b = 5;
  gen_rand(&a);
  gen_rand(&b);
  EXPECT_EQ(a, b);
}

TEST(Datagen, LoremText) {
  std::vector<unsigned char> ten = lorem(10, 0);
  // Ten bytes end the sentence early: "Lorem", a space and a full stop, then filling and a newline
  // up to the exact size.
  EXPECT_EQ(std::string(ten.begin(), ten.end()), "Lorem .  \n");
  std::vector<unsigned char> start = lorem(200, 0);
  const std::string first =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
      "dolore magna aliqua. ";
  EXPECT_EQ(std::string(start.begin(), start.begin() + first.size()), first);
  EXPECT_EQ(lorem(10000, 3), lorem(10000, 3));
  EXPECT_NE(lorem(10000, 3), lorem(10000, 4));
  struct Row {
    size_t size;
    unsigned seed;
    unsigned long long digest;
  };
  // The sizes run from a cut sentence to a megabyte of text. A digest that no longer matches means
  // the generated bytes changed, even if the text still looks right.
  const Row rows[] = {
      {10, 0, 0xc03e3f8dc5a492e5ull},      {100, 0, 0xb056d3562afa52c9ull},   {10000, 0, 0x55b8d01ac7ffb7a5ull},
      {1000000, 0, 0xe14f8dfd1d76690full}, {10000, 7, 0x7737358f3ebc49fdull}, {1000000, 7, 0xb82a5efd29c8dbcfull},
  };
  for (const Row &r : rows) EXPECT_EQ(digest(lorem(r.size, r.seed)), r.digest) << r.size << " seed " << r.seed;
}

// Every size writes exactly its buffer, including the ones where a word
// ends right at the end and nothing is left for the final fill.
TEST(Datagen, LoremStaysInsideItsBuffer) {
  for (size_t size = 1; size < 1500; size++) {
    // The 64 bytes behind the buffer act as a guard. 0xA5 is not ASCII, so the text cannot produce
    // it: finding it at size - 1 would mean that the last byte was never written.
    std::vector<unsigned char> v(size + 64, 0xA5);
    gen_lorem(v.data(), size, 1);
    for (size_t i = size; i < v.size(); i++) ASSERT_EQ(v[i], 0xA5) << "size " << size;
    ASSERT_NE(v[size - 1], 0xA5) << "size " << size;
  }
}

TEST(Datagen, SyntheticDigests) {
  struct Row {
    double m;
    size_t size;
    unsigned long long digest;
  };
  const Row rows[] = {
      {0.0, 1000, 0x0e2c82ee43df6c17ull}, {0.0, 1000000, 0x6a6f7bdd17016324ull},
      {0.1, 1000, 0xa7d488cb9cb65b57ull}, {0.1, 1000000, 0xb1338bdd893178b7ull},
      {0.5, 1000, 0xac321e002fe38cf6ull}, {0.5, 1000000, 0xa8495acfd6e8ce0aull},
      {1.0, 1000, 0x0e2b1ef27944075aull}, {1.0, 1000000, 0x8bd61aed521e23d6ull},
  };
  for (const Row &r : rows) EXPECT_EQ(digest(synthetic(r.size, r.m, 0, 0)), r.digest) << r.m << " " << r.size;
  EXPECT_EQ(digest(synthetic(100000, 0.10, 0.50, 1)), 0xa468beede8621e26ull);
}

TEST(Datagen, SyntheticShapes) {
  std::vector<unsigned char> literals = synthetic(100000, 0, 0, 0);
  EXPECT_EQ(std::set<unsigned char>(literals.begin(), literals.end()).size(), 256u);

  std::vector<unsigned char> sparse = synthetic(1 << 20, 1.0, 0, 0);
  size_t nonZero = 0, longestZeros = 0, run = 0;
  for (unsigned char c : sparse) {
    if (c) {
      nonZero++;
      run = 0;
    } else {
      // The run is counted before the comparison, so a stretch of zeros reaching the end of the
      // data is included.
      longestZeros = std::max(longestZeros, ++run);
    }
  }
  EXPECT_LT(nonZero, 20u);
  EXPECT_GE(longestZeros, 65535u);

  auto compressed = [](const std::vector<unsigned char> &v) {
    std::vector<unsigned char> out(ZSTD_compressBound(v.size()));
    return ZSTD_compress(out.data(), out.size(), v.data(), v.size(), 1);
  };
  // A first ratio of 0.5 must compress to less than half the size that 0.1 gives, which ties the
  // parameter to real redundancy.
  EXPECT_LT(compressed(synthetic(1 << 20, 0.5, 0, 0)) * 2, compressed(synthetic(1 << 20, 0.1, 0, 0)));
  // a skewed alphabet for a low literal probability
  std::vector<unsigned char> text = synthetic(100000, 0.5, 0.1, 2);
  for (unsigned char c : text) ASSERT_TRUE(c >= '(' && c <= '}') << int(c);
}

}  // namespace
