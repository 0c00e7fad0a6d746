// Tables of the pure helpers: the option scan through its record, output
// naming, entity paths, and the code-page byte table.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmdline.h"
#include "encoding.h"
#include "ferrow.h"
#include "input.h"
#include "output.h"
#include "testsys.h"
#include "values.h"

namespace {

// Checks ferrow's option scan, usage text, path building and code-page tables against expected
// values. The option tests go through scan, which builds an argument vector, fills fresh settings
// with the defaults, parses, and hands back settings, result code and message together. The path
// tests free the memory the helpers hand out, and the code-page tests open a page before they ask
// for its table.
struct Scan {
  Settings s;
  ParseCode code;
  // Starts null, so the refusal table can tell that the parser set a message.
  const char *message = nullptr;
};

Scan scan(std::vector<const char *> words) {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>("ferrow"));
  // The words are string literals with const cast away, so the parser must not write into them.
  // They outlive argv, which is why string settings can still be compared after scan returns.
  for (const char *w : words) argv.push_back(const_cast<char *>(w));
  argv.push_back(nullptr);
  Scan r;
  settings_defaults(&r.s);
  // The count leaves out the closing null, as the argc given to main does.
  r.code = parse_command_line(&r.s, static_cast<int>(argv.size() - 1), argv.data(), &r.message);
  return r;
}

TEST(OptionScan, Defaults) {
  Scan r = scan({"a.xml"});
  EXPECT_EQ(r.code, ParseCode::run);
  EXPECT_EQ(r.s.input_flags, READ_WHOLE);
  EXPECT_EQ(r.s.output_type, OutputType::canonical);
  EXPECT_EQ(r.s.read_size, 32768);
  EXPECT_LT(r.s.max_amplification, 0);
  EXPECT_FALSE(r.s.threshold_given);
  EXPECT_EQ(r.s.first_file, 1);
}

// With no file word, first_file equals the argument count, here 2, and the whole-file flag is off.
TEST(OptionScan, StandardInputIsStreamed) {
  Scan r = scan({"-n"});
  EXPECT_EQ(r.s.input_flags & READ_WHOLE, 0u);
  EXPECT_EQ(r.s.first_file, 2);
}

TEST(OptionScan, GroupedAndSeparateAreEqual) {
  Scan a = scan({"-snk", "f"}), b = scan({"-s", "-n", "-k", "f"});
  EXPECT_TRUE(a.s.require_standalone && a.s.namespaces && a.s.keep_going);
  EXPECT_TRUE(b.s.require_standalone && b.s.namespaces && b.s.keep_going);
  // An index into the arguments with the program name at 0: the grouped letters take one word, the
  // separate ones three.
  EXPECT_EQ(a.s.first_file, 2);
  EXPECT_EQ(b.s.first_file, 4);
}

// Order matters: -c clears a namespace setting made before it, while a later -n sets it again and
// leaves the output type at copy.
TEST(OptionScan, CopyTurnsNamespacesOffUntilALaterN) {
  EXPECT_FALSE(scan({"-n", "-c", "f"}).s.namespaces);
  Scan r = scan({"-c", "-n", "f"});
  EXPECT_TRUE(r.s.namespaces);
  EXPECT_EQ(r.s.output_type, OutputType::copy);
}

TEST(OptionScan, PImpliesX) {
  Scan r = scan({"-p", "f"});
  EXPECT_EQ(r.s.param_entity_parsing, XML_PARAM_ENTITY_PARSING_ALWAYS);
  EXPECT_EQ(r.s.input_flags, READ_WHOLE | FOLLOW_EXTERNAL);
  EXPECT_EQ(scan({"-x", "f"}).s.param_entity_parsing, XML_PARAM_ENTITY_PARSING_NEVER);
}

TEST(OptionScan, ValuesFromTheWordOrTheNext) {
  // In "-rg" the r clears the whole-file flag and g, being last in its word, takes the next word,
  // 5. The options and their values fill places 1 to 8, so the file is at 9.
  Scan r = scan({"-dout", "-e", "UTF-8", "-rg", "5", "-a2.5", "-b", "0", "f"});
  ASSERT_EQ(r.code, ParseCode::run);
  EXPECT_STREQ(r.s.output_dir, "out");
  EXPECT_STREQ(r.s.encoding, "UTF-8");
  EXPECT_EQ(r.s.read_size, 5);
  EXPECT_EQ(r.s.input_flags, 0u);
  EXPECT_FLOAT_EQ(r.s.max_amplification, 2.5f);
  // The flag tells an explicit threshold of 0 from none given.
  EXPECT_TRUE(r.s.threshold_given);
  EXPECT_EQ(r.s.activation_threshold, 0u);
  EXPECT_EQ(r.s.first_file, 9);
}

TEST(OptionScan, LastOutputTypeWins) {
  EXPECT_EQ(scan({"-c", "-m", "f"}).s.output_type, OutputType::meta);
  EXPECT_EQ(scan({"-mt", "f"}).s.output_type, OutputType::timing);
}

// An empty value is a usage error for -d but a bad value for -a. Help and version end the scan at
// once: "--version" wins although the -z after it would be refused alone.
TEST(OptionScan, Refusals) {
  struct Row {
    std::vector<const char *> words;
    ParseCode code;
  } rows[] = {
      {{"-"}, ParseCode::usage_error},          {{"-z"}, ParseCode::usage_error},
      {{"-d"}, ParseCode::usage_error},         {{"--x"}, ParseCode::usage_error},
      {{"-d", ""}, ParseCode::usage_error},
      {{"-g", "0"}, ParseCode::bad_value},      {{"-g", "00"}, ParseCode::bad_value},
      {{"-g", "1073740801"}, ParseCode::bad_value}, {{"-b", "1x"}, ParseCode::bad_value},
      {{"-a", "0.99"}, ParseCode::bad_value},   {{"-a", ""}, ParseCode::bad_value},
      {{"-kh"}, ParseCode::help},               {{"--version", "-z"}, ParseCode::version},
  };
  for (const Row &row : rows) {
    Scan r = scan(row.words);
    EXPECT_EQ(r.code, row.code) << row.words[0];
    if (row.code == ParseCode::bad_value) {
      EXPECT_NE(r.message, nullptr);
      // Expected for malformed text such as "1x" too, not just for numbers out of range.
      EXPECT_EQ(errno, ERANGE);
    }
  }
}

TEST(OptionScan, LimitsAccepted) {
  // The largest read size accepted, 2^30 - 1024; the refusal table holds the next number up. The
  // threshold below is the largest 64-bit value.
  EXPECT_EQ(scan({"-g", "1073740800"}).s.read_size, 1073740800);
  EXPECT_EQ(scan({"-b", "18446744073709551615"}).s.activation_threshold, 18446744073709551615ULL);
  EXPECT_EQ(scan({"-a", "1"}).code, ParseCode::run);
}

TEST(Usage, ListsEveryOptionAndNoOther) {
  testsys::Capture f;
  print_usage(f.stream(), "ferrow");
  std::string usage = f.text();
  std::string letters = option_letters();
  for (char c : letters) {
    // The match is tied to the start of a line, so a letter mentioned inside a description does
    // not count as listed.
    bool listed = usage.find(std::string("\n  -") + c + " ") != std::string::npos ||
                  usage.find(std::string("\n  -") + c + ",") != std::string::npos;
    EXPECT_TRUE(listed) << c;
  }
  // The other direction: a usage entry whose letter the scan does not know fails. The letter sits
  // 4 places on, after the newline, two spaces and the dash.
  for (size_t at = usage.find("\n  -"); at != std::string::npos; at = usage.find("\n  -", at + 1)) {
    char c = usage[at + 4];
    EXPECT_NE(letters.find(c), std::string::npos) << c;
  }
}

// The part of the word after its last separator is joined to the folder with a slash. So "x/"
// leaves an empty name and gives "out/", and an empty folder gives "/a.xml".
TEST(OutputPath, Naming) {
  struct Row {
    const char *dir, *word, *path;
  } rows[] = {
      {"out", nullptr, "out/STDIN"},
      {"out", "a.xml", "out/a.xml"},
      {"out", "x/y/a.xml", "out/a.xml"},
      {"out", "/abs/a.xml", "out/a.xml"},
      {"out", "x/", "out/"},
      // a backslash is part of a POSIX file name, and separates on Windows
      {"out", "x\\a.xml", plat::isPathSeparator('\\') ? "out\\a.xml" : "out/x\\a.xml"},
      {"", "a.xml", "/a.xml"},
  };
  for (const Row &row : rows) {
    char *p = output_path(row.dir, row.word);
    EXPECT_STREQ(p, row.path);
    free(p);
  }
}

// A relative id replaces what follows the last slash or backslash of the base, and ".." is kept as
// written. An id that starts with a separator or a drive letter, or has no base, comes back
// unchanged.
TEST(EntityPath, Resolution) {
  struct Row {
    const char *base, *id, *path;
  } rows[] = {
      {"dir/doc.xml", "sub/e.xml", "dir/sub/e.xml"},
      {"doc.xml", "e.xml", "e.xml"},
      {"a/b/doc.xml", "../e.xml", "a/b/../e.xml"},
      {"dir\\doc.xml", "e.xml", "dir\\e.xml"},
      {"a/b\\doc.xml", "e.xml", "a/b\\e.xml"},
      {"dir/doc.xml", "/abs/e.xml", "/abs/e.xml"},
      {"dir/doc.xml", "\\abs\\e.xml", "\\abs\\e.xml"},
      {"dir/doc.xml", "C:e.xml", "C:e.xml"},
      {nullptr, "e.xml", "e.xml"},
  };
  for (const Row &row : rows) {
    char *buffer = nullptr;
    // The result may lie in buffer, so it is compared before the free. A buffer still null is fine
    // there too.
    EXPECT_STREQ(resolve_entity_path(row.base, row.id, &buffer), row.path) << row.id;
    free(buffer);
  }
}

TEST(CodePage, SingleByteTable) {
  plat::CodePage page;
  ASSERT_EQ(page.open(1252), 0);
  int map[256];
  ASSERT_EQ(code_page_table(page, map), 1);
  EXPECT_EQ(map['A'], 'A');
  EXPECT_EQ(map[0x80], 0x20AC);
  EXPECT_EQ(map[0xE9], 0xE9);
  // undefined in the C library's table; Windows maps it to U+0081
  EXPECT_EQ(map[0x81], testsys::kSystemCodePages ? 0x81 : -1);
}

// An entry of -2 marks the first byte of a two-byte character, so 0x82 has no character of its
// own; with 0xA0 after it, it makes U+3042, a single UTF-16 unit.
TEST(CodePage, DoubleByteTable) {
  plat::CodePage page;
  ASSERT_EQ(page.open(932), 0);
  plat::CodePageInfo info;
  ASSERT_EQ(page.info(&info), 0);
  EXPECT_EQ(info.maxCharSize, 2);
  int map[256];
  ASSERT_EQ(code_page_table(page, map), 1);
  EXPECT_EQ(map['<'], '<');
  EXPECT_EQ(map[0x82], -2);
  EXPECT_EQ(map[0xE0], -2);
  EXPECT_EQ(map[0xA1], 0xFF61);  // half-width katakana stay single bytes
  char16_t unit[2];
  EXPECT_EQ(page.toUtf16("\x82\xa0", 2, unit, 2), 1);
  EXPECT_EQ(unit[0], 0x3042);
}

// Page 65001 is UTF-8, whose characters run to four bytes, so it opens but the table is refused
// with 0. An unknown page already fails in open.
TEST(CodePage, LongerCharactersDeclined) {
  plat::CodePage page;
  ASSERT_EQ(page.open(65001), 0);
  int map[256];
  EXPECT_EQ(code_page_table(page, map), 0);
  EXPECT_EQ(plat::CodePage().open(99), -1);
}

}  // namespace
