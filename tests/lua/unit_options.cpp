// The interpreter's scan, through its result; and the usage text against the
// option table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "options.h"

namespace {

// What one scan yields, held by value: the record scan_arguments returns and the program name,
// copied into a string.
struct scanned {
  lua_scan scan;
  std::string program;
};

// Builds an argv as main would get it: the null after the last word is not counted, so no words at
// all gives argc 0 with argv[0] null.
scanned scan(std::vector<const char *> words) {
  std::vector<char *> argv;
  for (const char *w : words) argv.push_back(const_cast<char *>(w));
  argv.push_back(nullptr);
  // The fallback name: the scan leaves it in place when argv[0] is an empty string.
  const char *program = "lua";
  lua_scan r = scan_arguments(static_cast<int>(words.size()), argv.data(), &program);
  return {r, program};
}

// script is an index into words: the script's own, 0 for none, or with scan_error the offending
// option's. In {"lua", "-v", "-l", "-x"} it is 2, since -l may not take -x as its value.
struct row {
  std::vector<const char *> words;
  unsigned flags;
  int script;
};

TEST(LuaScan, Table) {
  const row rows[] = {
      {{"lua"}, 0, 0},
      {{"lua", "s.lua", "-x"}, 0, 1},
      {{"lua", "-i"}, scan_interactive | scan_version, 0},
      {{"lua", "-v", "-E", "-W"}, scan_version | scan_no_env, 0},
      {{"lua", "-e", "x", "s"}, scan_statement, 3},
      {{"lua", "-ex", "s"}, scan_statement, 2},
      {{"lua", "-l", "m", "-lm"}, 0, 0},
      {{"lua", "--"}, 0, 0},
      {{"lua", "--", "-"}, 0, 2},
      {{"lua", "-", "a"}, 0, 1},
      {{"lua", "-e"}, scan_error | scan_statement, 1},
      {{"lua", "-v", "-l", "-x"}, scan_error | scan_version, 2},
      {{"lua", "-ix"}, scan_error, 1},
      {{"lua", "--x"}, scan_error, 1},
      {{"lua", "-E", "-q"}, scan_error | scan_no_env, 2},
  };
  for (const row &r : rows) {
    scanned s = scan(r.words);
    std::string shown;
    for (const char *w : r.words) shown += std::string(w) + " ";
    EXPECT_EQ(s.scan.flags, r.flags) << shown;
    EXPECT_EQ(s.scan.script, r.script) << shown;
  }
}

TEST(LuaScan, ProgramName) {
  EXPECT_EQ(scan({"./mylua", "-v"}).program, "./mylua");
  EXPECT_EQ(scan({"", "-v"}).program, "lua");
  EXPECT_EQ(scan({}).scan.script, -1);
}

// Every option row has a usage line, and every usage line an option row.
TEST(LuaUsage, MatchesOptions) {
  int lines = 0;
  for (const char *const *line = lua_usage_lines + 1; *line; line++, lines++) {
    char name[4] = {};
    // At most three characters and the zero fit name[4]; the blank in the format skips the indent.
    sscanf(*line, " %3s", name);
    EXPECT_NE(find_lua_option(name), nullptr) << *line;
  }
  for (int i = 0; i < lua_option_count; i++) {
    bool found = false;
    for (const char *const *line = lua_usage_lines + 1; *line; line++) {
      std::string text(*line);
      // The blank after the name makes the match whole, so a longer option with the same start
      // does not count.
      found = found || text.rfind(std::string("  ") + lua_options[i].name + " ", 0) == 0;
    }
    EXPECT_TRUE(found) << lua_options[i].name;
  }
  EXPECT_EQ(lines, lua_option_count + 1);  // -l has two lines
}

}  // namespace
