// The compiler's option scan, through its settings; and the usage text
// against the option table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

// One scan's outcome together with the settings it filled in. argv is kept because the scan may
// change its entries, as the default input shows.
struct scanned {
  pemric_settings settings;
  pemric_scan scan;
  std::vector<std::string> argv;  // after the scan
};

// Sets the defaults first, so a setting that no word touches still has a value to test. The words
// are string literals, so a pointer the settings keep to one stays valid after the local vector is
// gone.
scanned scan(std::vector<const char *> words) {
  scanned s;
  set_defaults(&s.settings);
  std::vector<char *> argv;
  for (const char *w : words) argv.push_back(const_cast<char *>(w));
  s.scan = scan_options(&s.settings, static_cast<int>(argv.size()), argv.data());
  for (char *w : argv) s.argv.push_back(w);
  return s;
}

TEST(PemricScan, Flags) {
  scanned s = scan({"pemric", "-l", "-l", "-s", "a.lua"});
  EXPECT_EQ(s.settings.listing_level, 2);
  EXPECT_TRUE(s.settings.strip_debug);
  EXPECT_TRUE(s.settings.dump_enabled);
  // The index of the first input, here a.lua, behind three option words.
  EXPECT_EQ(s.scan.index, 4);
  EXPECT_STREQ(s.settings.output_name, "pemric.out");
}

TEST(PemricScan, Output) {
  EXPECT_STREQ(scan({"pemric", "-o", "x.chunk", "a"}).settings.output_name, "x.chunk");
  // A lone dash is a valid value and leaves no output name at all.
  EXPECT_EQ(scan({"pemric", "-o", "-", "a"}).settings.output_name, nullptr);
  // The value can be lacking in three ways: no word follows, the word is empty, or it looks like
  // another option.
  for (auto words : {std::vector<const char *>{"pemric", "-o"}, {"pemric", "-o", ""}, {"pemric", "-o", "-x"}}) {
    scanned s = scan(words);
    EXPECT_EQ(s.scan.status, scan_status::usage);
    EXPECT_STREQ(s.scan.message, "'-o' needs argument");
  }
}

TEST(PemricScan, EndOfOptions) {
  // The -- is skipped, so index 2 makes -v an input; the lone dash below ends the options too but
  // stays as an input itself.
  EXPECT_EQ(scan({"pemric", "--", "-v"}).scan.index, 2);
  EXPECT_EQ(scan({"pemric", "-p", "-"}).scan.index, 2);
  // Letters cannot be joined: -ls is refused whole, and the message is the word itself.
  scanned bad = scan({"pemric", "-ls"});
  EXPECT_EQ(bad.scan.status, scan_status::usage);
  EXPECT_STREQ(bad.scan.message, "-ls");
}

TEST(PemricScan, Versions) {
  EXPECT_EQ(scan({"pemric", "-v"}).scan.status, scan_status::version_only);
  EXPECT_EQ(scan({"pemric", "-v", "--"}).scan.status, scan_status::version_only);
  scanned with_input = scan({"pemric", "-v", "a.lua"});
  EXPECT_EQ(with_input.scan.status, scan_status::ok);
  EXPECT_EQ(with_input.scan.versions, 1);
}

// With nothing named but something to do, the default output is the input.
TEST(PemricScan, DefaultInput) {
  scanned s = scan({"pemric", "-s", "-l"});
  EXPECT_FALSE(s.settings.dump_enabled);
  EXPECT_EQ(s.scan.index, 2);
  // The scan wrote the default name over the last option's slot, so index 2 of three words is now
  // an input.
  EXPECT_EQ(s.argv[2], "pemric.out");
  EXPECT_EQ(scan({"pemric", "-s"}).scan.index, 2);  // nothing to list or load: no input
}

TEST(PemricUsage, MatchesOptions) {
  for (int i = 0; i < pemric_option_count; i++) {
    bool found = false;
    for (const char *const *line = pemric_usage_lines + 1; *line; line++)
      found = found || std::string(*line).rfind(std::string("  ") + pemric_options[i].name + " ", 0) == 0;
    EXPECT_TRUE(found) << pemric_options[i].name;
  }
  int lines = 0;
  for (const char *const *line = pemric_usage_lines + 1; *line; line++) lines++;
  EXPECT_EQ(lines, pemric_option_count);
}

}  // namespace
