// Pure helpers of the stream processing: output names, the window choice,
// sizes as shown and decoder error names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec.h"
#include "files.h"
#include "testsys.h"

using namespace brotli_tool;

namespace {

// Checks the brotli tool's helpers against tables of fixed inputs and expected results. The loops
// add the row's input to the failure message, which tells rows apart. Printed sizes are caught by
// size_text, which hands print_size a captured stream and returns the text for comparison.
TEST(OutputName, Table) {
  struct Row {
    const char *word;
    const char *suffix;
    bool compressing;
    Naming naming;
    // Null where a refusal is expected; the loop then checks the Naming result alone and not what
    // is left in the output string.
    const char *name;
  } rows[] = {
      {"a.txt", ".br", true, Naming::ok, "a.txt.br"},
      {"a.txt", ".x", true, Naming::ok, "a.txt.x"},
      {"dir/a.br", ".br", false, Naming::ok, "dir/a"},
      {"dir\\abc.br", ".br", false, Naming::ok, "dir\\abc"},
      {"a.br.br", ".br", false, Naming::ok, "a.br"},
      {".br", ".br", false, Naming::empty, nullptr},
      {"dir/.br", ".br", false, Naming::empty, nullptr},
      {"x.br\\.br", ".br", false, Naming::empty, nullptr},
      {"dir.br/ab", ".br", false, Naming::empty, nullptr},
      {"a.txt", ".br", false, Naming::mismatch, nullptr},
      {"a.BR", ".br", false, Naming::mismatch, nullptr},
  };
  for (const Row &row : rows) {
    std::string name;
    EXPECT_EQ(derive_output_name(row.word, row.suffix, row.compressing, &name), row.naming) << row.word;
    if (row.name) {
      EXPECT_EQ(name, row.name) << row.word;
    }
  }
}

// Both -1 and 0 let the length choose the window. A window of n bits reaches back 2^n - 16 bytes,
// so 1008 still fits 10 bits, 1009 needs 11, and 5000000 lies above 2^22 - 16 and takes 23. A
// length of -1 gives 24.
TEST(Window, Table) {
  struct Row {
    int lgwin;
    int64_t length;
    int window;
    bool large;
  } rows[] = {
      {-1, 100, 10, false},     {0, 100, 10, false},          {-1, 0, 10, false},
      {-1, 1008, 10, false},    {-1, 1009, 11, false},        {-1, 5000000, 23, false},
      {-1, -1, 24, false},      {0, int64_t{1} << 40, 24, false}, {-1, (1 << 24) - 16, 24, false},
      {16, 100, 16, false},     {24, -1, 24, false},          {25, 100, 25, true},
      {30, -1, 30, true},
  };
  for (const Row &row : rows) {
    // Starts as the opposite of the expected value, so a call that leaves it unset fails the row.
    bool large = !row.large;
    EXPECT_EQ(choose_window(row.lgwin, row.length, &large), row.window) << row.lgwin << " " << row.length;
    EXPECT_EQ(large, row.large) << row.lgwin << " " << row.length;
  }
}

std::string size_text(uint64_t n) {
  testsys::Capture out;
  print_size(out.stream(), n);
  return out.text();
}

TEST(Sizes, Table) {
  EXPECT_EQ(size_text(0), "0 B");
  EXPECT_EQ(size_text(1023), "1023 B");
  EXPECT_EQ(size_text(1024), "1.000 KiB");
  EXPECT_EQ(size_text(2048), "2.000 KiB");
  EXPECT_EQ(size_text(1048575), "1023.999 KiB");
  EXPECT_EQ(size_text(1048576), "1.000 MiB");
  // The unit is picked before rounding: one byte short of a GiB stays in MiB, though its three
  // decimals round up to 1024.000.
  EXPECT_EQ(size_text(1073741823), "1024.000 MiB");
  EXPECT_EQ(size_text(1073741824), "1.000 GiB");
  EXPECT_EQ(size_text(uint64_t{5} << 40), "5120.000 GiB");
}

TEST(ErrorNames, PrefixRemoved) {
  EXPECT_STREQ(error_name(BROTLI_DECODER_ERROR_FORMAT_PADDING_2), "FORMAT_PADDING_2");
  EXPECT_STREQ(error_name(BROTLI_DECODER_ERROR_UNREACHABLE), "UNREACHABLE");
  EXPECT_STREQ(error_name(BROTLI_DECODER_ERROR_ALLOC_RING_BUFFER_1), "ALLOC_RING_BUFFER_1");
  // This constant has no ERROR_ after BROTLI_DECODER, so less is cut off and the underscore stays.
  EXPECT_STREQ(error_name(BROTLI_DECODER_NO_ERROR), "_NO_ERROR");
}

}  // namespace
