// The argument scans through the settings record: the mode --sgml selects,
// the counts, where the catalog file argument is, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "ambrel.h"
#include "options.h"
#include "shell.h"

namespace {

struct Parsed {
  ambrel::Settings s;
  ambrel::ScanCode code;
  int catalogIndex = -1;
};

Parsed scan(std::initializer_list<const char *> words) {
  static std::vector<char *> argv;
  argv.assign({const_cast<char *>("ambrel")});
  for (const char *w : words) argv.push_back(const_cast<char *>(w));
  int argc = static_cast<int>(argv.size());
  Parsed p;
  ambrel::initSettings(&p.s, "ambrel");
  const char *bad = nullptr;
  p.code = ambrel::parseOptions(&p.s, argc, argv.data(), &bad);
  if (p.code == ambrel::scanOk) p.code = ambrel::findCatalogWord(&p.s, argc, argv.data(), &p.catalogIndex);
  if (p.code == ambrel::scanOk && (p.s.addCount || p.s.delCount))
    p.code = ambrel::checkEdits(&p.s, argc, argv.data());
  return p;
}

TEST(AmbrelOptions, SgmlBeforeOrAfterTheEditGivesTwoValues) {
  for (auto p : {scan({"--sgml", "--add", "f.cat", "e", "x"}), scan({"--add", "f.cat", "e", "--sgml", "x"})}) {
    EXPECT_EQ(p.code, ambrel::scanOk);
    EXPECT_EQ(p.s.sgml, 1);
    EXPECT_EQ(p.s.addCount, 1);
    EXPECT_EQ(p.catalogIndex, 5);
  }
}

TEST(AmbrelOptions, XmlAddTakesThreeValues) {
  Parsed p = scan({"--add", "system", "a", "b", "cat.xml", "q"});
  EXPECT_EQ(p.code, ambrel::scanOk);
  EXPECT_EQ(p.s.sgml, 0);
  EXPECT_EQ(p.catalogIndex, 5);
}

// A --sgml that only the three-value reading leaves among the options lies
// past the catalog file once the add takes two: XML mode, and the scans agree.
TEST(AmbrelOptions, SgmlSwallowedByTheCatalogWordDoesNotCount) {
  Parsed p = scan({"--add", "a", "b", "c", "--sgml"});
  EXPECT_EQ(p.code, ambrel::scanOk);
  EXPECT_EQ(p.s.sgml, 0);
  EXPECT_EQ(p.catalogIndex, 6);  // none: the arguments ran out
}

TEST(AmbrelOptions, FlagsInBothForms) {
  Parsed p = scan({"-noout", "--create", "-convert", "--no-super-update", "-v", "--verbose", "cat.xml"});
  EXPECT_EQ(p.code, ambrel::scanOk);
  EXPECT_EQ(p.s.noout, 1);
  EXPECT_EQ(p.s.create, 1);
  EXPECT_EQ(p.s.convert, 1);
  EXPECT_EQ(p.s.noSuperUpdate, 1);
  EXPECT_EQ(p.s.verbose, 2);
  EXPECT_EQ(p.catalogIndex, 7);
}

TEST(AmbrelOptions, UsageNameWithoutArgvZero) {
  ambrel::Settings s;
  ambrel::initSettings(&s, nullptr);
  EXPECT_STREQ(s.programName, "ambrel");
}

TEST(AmbrelOptions, ShellSetsNoout) {
  Parsed p = scan({"--shell", "cat.xml"});
  EXPECT_EQ(p.s.shell, 1);
  EXPECT_EQ(p.s.noout, 1);
}

TEST(AmbrelOptions, LoneDashEndsTheOptionsButNotTheCatalogScan) {
  Parsed p = scan({"-", "--noout", "cat.xml"});
  EXPECT_EQ(p.code, ambrel::scanOk);
  EXPECT_EQ(p.s.noout, 0);
  EXPECT_EQ(p.catalogIndex, 3);
}

// An XML --add at the very end may lack its last value.
TEST(AmbrelOptions, AddWithoutItsLastValueAtTheEnd) {
  Parsed p = scan({"--add", "system", "a"});
  EXPECT_EQ(p.code, ambrel::scanOk);
  EXPECT_EQ(p.s.addCount, 1);
  EXPECT_EQ(p.catalogIndex, 4);
  EXPECT_EQ(scan({"--noout", "--add", "system", "a", "b", "cat.xml", "--add", "system", "a"}).code, ambrel::scanOk);
}

TEST(AmbrelOptions, Refusals) {
  EXPECT_EQ(scan({"--nope"}).code, ambrel::scanUnknownOption);
  EXPECT_EQ(scan({"--add", "system"}).code, ambrel::scanMissingValues);
  EXPECT_EQ(scan({"--sgml", "--add", "f.cat"}).code, ambrel::scanMissingValues);
  EXPECT_EQ(scan({"--del"}).code, ambrel::scanNoEntry);
  EXPECT_EQ(scan({"--sgml", "--del", "f.cat"}).code, ambrel::scanNoEntry);
  // edits after the catalog file are checked too
  EXPECT_EQ(scan({"--del", "x", "cat.xml", "--add", "a"}).code, ambrel::scanMissingValues);
  EXPECT_EQ(scan({"--del", "x", "cat.xml", "--del"}).code, ambrel::scanMissingValues);
  EXPECT_EQ(scan({"-", "--del"}).code, ambrel::scanNoEntry);
  // a lone dash ends the edits: what follows is not checked
  EXPECT_EQ(scan({"--del", "x", "cat.xml", "-", "--add"}).code, ambrel::scanOk);
}

// The shell's argument splitting.
std::vector<std::string> split(const char *text) {
  char buf[402] = {};
  snprintf(buf, sizeof buf, "%s", text);
  char *args[ambrel::kShellMaxArgs];
  int n = ambrel::splitArguments(buf, args);
  return std::vector<std::string>(args, args + n);
}

TEST(AmbrelShell, SplitsArguments) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split(""), V{});
  EXPECT_EQ(split("a b\tc"), (V{"a", "b", "c"}));
  EXPECT_EQ(split("\"a b\" 'c d'"), (V{"a b", "c d"}));
  EXPECT_EQ(split("'it''s'"), (V{"it", "s"}));
  EXPECT_EQ(split("a "), (V{"a"}));
  EXPECT_EQ(split("a  "), (V{"a", ""}));
  EXPECT_EQ(split("\"\""), (V{""}));
  EXPECT_EQ(split("a 'open"), (V{"a"}));
  EXPECT_EQ(split("'q'x"), (V{"q", "x"}));
}

}  // namespace
