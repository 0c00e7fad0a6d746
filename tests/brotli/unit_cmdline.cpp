// The command-line parser through its record, and its fiddly helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cmdline.h"
#include "testsys.h"

using namespace brotli_tool;

namespace {

// An argument vector parsed into a settings record, with what was printed.
struct Parsed {
  // Owns the characters argv points at, so the list must not grow or shrink once argv is filled.
  std::vector<std::string> words;
  std::vector<char *> argv;
  ToolSettings s;
  RunCommand command = RunCommand::reject;
  std::string err;
};

// The record lives on the heap and is handed over by pointer, since the argv of a copy would still
// point into the words of the original. The program name goes in front, so the first given word
// has index 1.
std::unique_ptr<Parsed> parse(std::vector<std::string> words, const char *name = "brotli") {
  auto p = std::make_unique<Parsed>();
  p->words = std::move(words);
  p->words.insert(p->words.begin(), name);
  // Pointers are taken only after the insert above, which may move the strings.
  for (std::string &w : p->words) p->argv.push_back(w.data());
  set_defaults(&p->s, static_cast<int>(p->argv.size()), p->argv.data());
  testsys::Capture err;
  p->s.err = err.stream();
  p->command = parse_command_line(&p->s);
  p->err = err.text();
  // The capture ends with this function, so the record must not keep its stream.
  p->s.err = stderr;
  return p;
}

// Built from pointer and size, so zero bytes in the comment are kept and no terminator is needed.
std::string comment_of(const ToolSettings &s) {
  return std::string(reinterpret_cast<const char *>(s.comment), s.comment_size);
}

TEST(Parser, Defaults) {
  auto p = parse({"a"});
  EXPECT_EQ(p->command, RunCommand::compress);
  EXPECT_EQ(p->s.quality, 11);
  // -1 means no window was given; an explicit 0 is stored as 0, as WindowForms shows.
  EXPECT_EQ(p->s.lgwin, -1);
  EXPECT_TRUE(p->s.copy_times);
  EXPECT_FALSE(p->s.remove_source);
  EXPECT_STREQ(p->s.suffix, ".br");
  EXPECT_EQ(p->s.output, nullptr);
  EXPECT_EQ(p->s.comment_size, 0u);
  EXPECT_EQ(p->s.inputs_named, 1);
  EXPECT_EQ(p->err, "");
}

// Digits work inside a bundle of letters, and a long name may be shortened, as in --qual=5. None
// of the rows names an input, yet the command is still compress.
TEST(Parser, QualityForms) {
  struct Row {
    std::vector<std::string> args;
    int quality;
  } rows[] = {
      {{"-9kf"}, 9}, {{"-0"}, 0}, {{"-q", "5"}, 5}, {{"--qual=5"}, 5}, {{"--quality=0"}, 0},
      {{"-Z"}, 11},  {{"--best"}, 11}, {{"-q", "11"}, 11},
  };
  for (const Row &row : rows) {
    auto p = parse(row.args);
    EXPECT_EQ(p->command, RunCommand::compress) << row.args[0];
    EXPECT_EQ(p->s.quality, row.quality) << row.args[0];
  }
}

// Both the -w and the --large_window spellings end up in lgwin, the latter accepting 28 and 30
// here. --l is accepted although --large_window starts with the same letter.
TEST(Parser, WindowForms) {
  struct Row {
    std::vector<std::string> args;
    int lgwin;
  } rows[] = {
      {{"-w", "0"}, 0}, {{"-w", "10"}, 10}, {{"-w", "24"}, 24}, {{"--l=20"}, 20},
      {{"--la=28"}, 28}, {{"--large_window=30"}, 30}, {{"--large_window=0"}, 0},
  };
  for (const Row &row : rows) {
    auto p = parse(row.args);
    EXPECT_EQ(p->command, RunCommand::compress) << row.args[0];
    EXPECT_EQ(p->s.lgwin, row.lgwin) << row.args[0];
  }
}

TEST(Parser, FlagsReachTheirFields) {
  auto p = parse({"-9kfnsv", "a"});
  EXPECT_EQ(p->s.quality, 9);
  EXPECT_FALSE(p->s.remove_source);
  EXPECT_TRUE(p->s.force);
  EXPECT_FALSE(p->s.copy_times);
  EXPECT_TRUE(p->s.squash);
  EXPECT_EQ(p->s.verbose, 1);
  auto q = parse({"--rm", "--decompress", "--concatenated", "-S", ".x", "-D", "dict", "a.x"});
  EXPECT_EQ(q->command, RunCommand::decompress);
  EXPECT_TRUE(q->s.decompress);
  EXPECT_TRUE(q->s.remove_source);
  EXPECT_TRUE(q->s.concatenated);
  EXPECT_STREQ(q->s.suffix, ".x");
  EXPECT_STREQ(q->s.dictionary, "dict");
  auto t = parse({"--test", "a.br"});
  // Testing is a command of its own: it leaves the decompress flag unset.
  EXPECT_EQ(t->command, RunCommand::test);
  EXPECT_TRUE(t->s.test_only);
  EXPECT_FALSE(t->s.decompress);
}

// The last -o wins. A -c does not erase the output name, so both stay recorded, and one -o with
// two inputs still passes the parser.
TEST(Parser, OutputRouting) {
  auto p = parse({"-o", "a", "-o", "b", "x"});
  EXPECT_STREQ(p->s.output, "b");
  EXPECT_FALSE(p->s.to_stdout);
  auto q = parse({"-o", "a", "-c", "x"});
  EXPECT_EQ(q->command, RunCommand::compress);
  EXPECT_STREQ(q->s.output, "a");
  EXPECT_TRUE(q->s.to_stdout);
  auto r = parse({"-o", "a", "x", "y"});
  EXPECT_EQ(r->command, RunCommand::compress);
  EXPECT_EQ(r->s.inputs_named, 2);
}

TEST(Parser, Comment) {
  auto p = parse({"-C", "Zm9v"});
  EXPECT_EQ(comment_of(p->s), "foo");
  auto q = parse({"--comment=Zm9vYmE="});
  EXPECT_EQ(comment_of(q->s), "fooba");
  // decodes to nothing: no comment, so -K may go with it
  auto r = parse({"-d", "-K", "-C", "  "});
  EXPECT_EQ(r->command, RunCommand::decompress);
  EXPECT_EQ(r->s.comment_size, 0u);
}

TEST(Parser, RecordedPositions) {
  auto p = parse({"", "-o", "x", "a", "--", "-b", "ccc"});
  ASSERT_EQ(p->s.positions_used, 4u);
  // Positions count from the program name at 0. Skipped are the empty word (1), -o (2), its value
  // (3) and the double dash (5). That leaves a, -b and ccc as inputs, -b because it follows the
  // double dash.
  EXPECT_EQ(p->s.skip_positions[0], 1);
  EXPECT_EQ(p->s.skip_positions[1], 2);
  EXPECT_EQ(p->s.skip_positions[2], 3);
  EXPECT_EQ(p->s.skip_positions[3], 5);
  EXPECT_EQ(p->s.inputs_named, 3);
  EXPECT_EQ(p->s.longest_name, 3u);
  EXPECT_EQ(parse({"-"})->s.inputs_named, 1);
  // With no input named, the longest length is 1, not 0.
  EXPECT_EQ(parse({})->s.longest_name, 1u);
}

TEST(Parser, TableNeverOverflows) {
  // 24 entries are the most that fit: every further word is refused first
  std::vector<std::string> words(22, "");
  // The option and its value take an entry each, so 22 + 2 = 24 fills the table exactly.
  words.insert(words.end(), {"-o", "x"});
  auto p = parse(words);
  EXPECT_EQ(p->command, RunCommand::compress);
  EXPECT_EQ(p->s.positions_used, 24u);
  words.push_back("");
  auto q = parse(words);
  EXPECT_EQ(q->command, RunCommand::reject);
  EXPECT_EQ(q->err, "too many options passed\n");
  // The refused word is not recorded, so the count stays at 24.
  EXPECT_EQ(q->s.positions_used, 24u);
}

TEST(Parser, InvocationNames) {
  auto p = parse({"a.br"}, "/usr/bin/brcat");
  EXPECT_EQ(p->command, RunCommand::decompress);
  EXPECT_TRUE(p->s.to_stdout);
  EXPECT_TRUE(p->s.concatenated);
  auto q = parse({"a.br"}, "D:\\bin\\unbrotli.exe");
  EXPECT_EQ(q->command, RunCommand::decompress);
  EXPECT_FALSE(q->s.to_stdout);
  EXPECT_FALSE(q->s.concatenated);
  // The whole name has to match: one extra letter after unbrotli, or just br, gives plain
  // compression.
  EXPECT_EQ(parse({"a"}, "unbrotlix")->command, RunCommand::compress);
  EXPECT_EQ(parse({"a"}, "br")->command, RunCommand::compress);
  // Whichever separator comes last ends the directory part, slash or backslash. The extension is
  // kept here, although unbrotli.exe above still selects decompression.
  EXPECT_STREQ(program_name("a/b\\c.exe"), "c.exe");
  EXPECT_STREQ(program_name("a\\b/c"), "c");
}

// Only bare digits pass: no sign, blank, trailing letter or leading zero, though "0" itself is
// fine. 100000 is refused even with a limit of 999999, while the five digits of 99999 pass.
TEST(Numbers, Table) {
  struct Row {
    const char *text;
    int low, high;
    bool ok;
    int value;
  } rows[] = {
      {"0", 0, 11, true, 0},      {"11", 0, 11, true, 11},      {"12", 0, 11, false, 0},
      {"012", 0, 11, false, 0},   {"00", 0, 11, false, 0},      {"", 0, 11, false, 0},
      {"5a", 0, 11, false, 0},    {"-1", 0, 11, false, 0},      {"+1", 0, 11, false, 0},
      {"99999", 0, 99999, true, 99999}, {"100000", 0, 999999, false, 0}, {"9", 10, 24, false, 0},
      {" 5", 0, 11, false, 0},
  };
  for (const Row &row : rows) {
    // No row expects -7, so a call that reports success without storing a value is caught.
    int v = -7;
    EXPECT_EQ(parse_number(row.text, row.low, row.high, &v), row.ok) << row.text;
    if (row.ok) {
      EXPECT_EQ(v, row.value) << row.text;
    }
  }
}

// Each character carries 6 bits and leftover bits are dropped: Zm9vYg has 36 bits, giving 4 bytes,
// and a single A gives none. Both alphabets work, so "-_" and "+/" are 62 and 63, whose first 8
// bits are 0xfb. Padding may be absent or split by blanks, but three signs, or data after one, are
// refused.
TEST(Comment, Table) {
  struct Row {
    const char *text;
    bool ok;
    std::string bytes;
  } rows[] = {
      {"Zm9v", true, "foo"},
      {"Zm9vYg==", true, "foob"},
      {"Zm9vYg", true, "foob"},
      {" Zm\t9v\r\n", true, "foo"},
      {"Zm9vYg= =", true, "foob"},
      {"-_", true, "\xfb"},
      {"+/", true, "\xfb"},
      {"A", true, ""},
      {"   ", true, ""},
      {"", true, ""},
      {"Zm9v===", false, ""},
      {"Zm=9", false, ""},
      {"Zm9v!", false, ""},
      {"Zm.v", false, ""},
  };
  for (const Row &row : rows) {
    uint8_t out[kMaxComment];
    // No row decodes to 99 bytes, so a size left unset shows up.
    size_t n = 99;
    EXPECT_EQ(decode_comment(row.text, out, kMaxComment, &n), row.ok) << row.text;
    if (row.ok) {
      EXPECT_EQ(std::string(reinterpret_cast<char *>(out), n), row.bytes) << row.text;
    }
  }
}

TEST(Comment, Capacity) {
  uint8_t out[kMaxComment];
  size_t n = 0;
  std::string eighty(104, 'Q');  // 104 * 6 bits = 78 bytes
  EXPECT_TRUE(decode_comment((eighty + "QUE=").c_str(), out, kMaxComment, &n));
  EXPECT_EQ(n, 80u);
  // QUE= adds 2 bytes to the 78 and just fits at 80; QUFB adds 3, and 81 is refused rather than
  // cut short.
  EXPECT_FALSE(decode_comment((eighty + "QUFB").c_str(), out, kMaxComment, &n));
}

// Every option of the table is in the help text, and every option the help
// text shows is in the table ("-#" stands for the digits).
TEST(Help, MatchesOptionTable) {
  testsys::Capture out;
  show_help(out.stream(), "/x/brotli");
  std::string help = out.text();
  // Finding the text at position 0 tests the start of the help; the directory must be gone from
  // the name.
  EXPECT_EQ(help.rfind("Usage: brotli [OPTION]... [FILE]...\n", 0), 0u);
  std::set<std::string> table;
  for (const OptionRow &row : kOptions) {
    // A zero letter marks an option with only a long name.
    if (row.letter) table.insert(std::string("-") + row.letter);
    table.insert(std::string("--") + row.name);
  }
  for (const std::string &name : table) EXPECT_NE(help.find(name), std::string::npos) << name;
  size_t shown = 0;
  for (size_t at = 0; at < help.size();) {
    size_t end = help.find('\n', at);
    // Only the first 30 columns are read, so dashes in the descriptions are not taken for options.
    std::string line = help.substr(at, std::min<size_t>(30, end - at));
    at = end + 1;
    if (line.rfind("  -", 0) != 0) continue;
    for (size_t i = 2; i < line.size();) {
      // Splitting at blanks, commas and equals signs cuts an option from its value; words without
      // a leading dash are then passed over.
      size_t stop = line.find_first_of(" ,=", i);
      if (stop == std::string::npos) stop = line.size();
      std::string word = line.substr(i, stop - i);
      if (word.size() > 1 && word[0] == '-' && word != "-#") {
        EXPECT_TRUE(table.count(word)) << word;
        shown++;
      }
      i = stop + 1;
    }
  }
  // The search above also accepts a name inside a longer one or in a description. The count is
  // stricter: an option shown twice in the column raises it above the table's size.
  EXPECT_EQ(shown, table.size());
}

}  // namespace
