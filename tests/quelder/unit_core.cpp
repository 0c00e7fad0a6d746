// The option parser through its record, the numeric reader, the --path
// splitter, the counting allocator, and tree mode when any one allocation
// fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include "driver.h"
#include "fs.h"
#include "loader.h"
#include "memory.h"
#include "options.h"
#include "pipeline.h"
#include "testsys.h"

namespace {

// Captures what a call writes to a stream.
struct Capture {
  // A file from tmpfile has no name to clean up and is gone once it is closed.
  FILE *f = tmpfile();
  ~Capture() { fclose(f); }
  // Reads from the start each time, so a later call gives the earlier text again with whatever was
  // written since. The flush brings out what is still in the buffer.
  std::string text() {
    fflush(f);
    std::string out;
    rewind(f);
    int c;
    while ((c = fgetc(f)) != EOF) out += static_cast<char>(c);
    return out;
  }
};

// One parsed command line: the filled record, the parser's result and what it wrote to the error
// stream. The record's path strings come from libxml's allocator, so the destructor hands them
// back through xmlFree, and the allocator in force then must match the one that made them.
struct Parsed {
  LintState state{};
  int result = 0;
  std::string err;
  ~Parsed() {
    for (int i = 0; i < state.pathCount; i++) xmlFree(state.paths[i]);
  }
};

// Builds an argv like the one main gets, with a program name in front and a null at the end, and
// runs the parser on it. The capture closes when this returns, so runPass gives the record a
// stream of its own before it goes on.
void parse(Parsed *p, std::vector<const char *> args) {
  Capture cap;
  initLintState(&p->state);
  p->state.errorStream = cap.f;
  std::vector<char *> argv{const_cast<char *>("quelder")};
  for (const char *a : args) argv.push_back(const_cast<char *>(a));
  argv.push_back(nullptr);
  // The closing null is not counted: {"--noout"} makes three entries in argv and an argument count
  // of 2.
  p->result = parseLintOptions(&p->state, static_cast<int>(argv.size() - 1), argv.data());
  p->err = cap.text();
}

// The parser bits of a record that no option has touched. The tests state their expectations as
// changes to these two values.
constexpr int xmlDefault = XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;
constexpr int htmlDefault = HTML_PARSE_COMPACT | HTML_PARSE_BIG_LINES;

// What a command line changes: the bits added to and removed from the XML and HTML defaults. app
// is the whole expected value of appOptions, not a change to it.
struct BitsRow {
  std::vector<const char *> args;
  int xmlAdd, xmlRemove, htmlAdd, htmlRemove, app;
};

TEST(QuelderOptions, FlagsAndParserBits) {
  // The pairs of --nowarning and --pedantic show that order matters. For XML the later option
  // drops the bit of the earlier one, while the HTML bit for no warnings stays set either way.
  const BitsRow rows[] = {
      {{"--recover"}, XML_PARSE_RECOVER, 0, 0, 0, 0},
      {{"-huge"}, XML_PARSE_HUGE, 0, HTML_PARSE_HUGE, 0, 0},
      {{"--noenc"}, XML_PARSE_IGNORE_ENC, 0, HTML_PARSE_IGNORE_ENC, 0, 0},
      {{"--nsclean", "--nocdata", "--nodict"}, XML_PARSE_NSCLEAN | XML_PARSE_NOCDATA | XML_PARSE_NODICT, 0, 0, 0, 0},
      {{"--nodefdtd", "--html"}, 0, 0, HTML_PARSE_NODEFDTD, 0, LINT_HTML},
      {{"--loaddtd", "--dtdattr", "--valid"}, XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID, 0, 0, 0, 0},
      {{"--postvalid"}, XML_PARSE_DTDLOAD, 0, 0, 0, LINT_POSTVALID},
      {{"--xinclude"}, XML_PARSE_XINCLUDE, 0, 0, 0, LINT_XINCLUDE},
      {{"--noxincludenode"}, XML_PARSE_XINCLUDE | XML_PARSE_NOXINCNODE, 0, 0, 0, LINT_XINCLUDE},
      {{"--nofixup-base-uris"}, XML_PARSE_XINCLUDE | XML_PARSE_NOBASEFIX, 0, 0, 0, LINT_XINCLUDE},
      {{"--nowarning"}, XML_PARSE_NOWARNING, 0, HTML_PARSE_NOWARNING, 0, 0},
      {{"--nowarning", "--pedantic"}, XML_PARSE_PEDANTIC, 0, HTML_PARSE_NOWARNING, 0, 0},
      {{"--pedantic", "--nowarning"}, XML_PARSE_NOWARNING, 0, HTML_PARSE_NOWARNING, 0, 0},
      {{"--nocatalogs"}, XML_PARSE_NO_SYS_CATALOG, 0, 0, 0, LINT_NOCATALOGS},
      {{"--noblanks"}, XML_PARSE_NOBLANKS, 0, HTML_PARSE_NOBLANKS, 0, 0},
      {{"--format"}, XML_PARSE_NOBLANKS, 0, HTML_PARSE_NOBLANKS, 0, 0},
      {{"--c14n"}, XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR, 0, 0, 0, LINT_C14N},
      {{"--c14n11"}, XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR, 0, 0, 0, LINT_C14N11},
      {{"--exc-c14n"}, XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR, 0, 0, 0, LINT_EXC_C14N},
      {{"--relaxng", "x.rng"}, XML_PARSE_NOENT, 0, 0, 0, 0},
      {{"--schema", "x.xsd"}, XML_PARSE_NOENT, 0, 0, 0, 0},
      {{"--nonet", "--oldxml10", "--sax1"}, XML_PARSE_NONET | XML_PARSE_OLD10 | XML_PARSE_SAX1, 0, 0, 0, 0},
      {{"--nocompact"}, 0, XML_PARSE_COMPACT, 0, HTML_PARSE_COMPACT, 0},
      {{"--noent"}, XML_PARSE_NOENT, 0, 0, 0, 0},
      {{"--sax", "--shell", "--debug", "--copy", "--compress"}, 0, 0, 0, 0,
       LINT_SAX | LINT_SHELL | LINT_DEBUG | LINT_COPY | LINT_COMPRESS},
      {{"--insert", "--xmlout", "--push", "--quiet", "--timing", "--auto"}, 0, 0, 0, 0,
       LINT_INSERT | LINT_XMLOUT | LINT_PUSH | LINT_QUIET | LINT_TIMING | LINT_AUTO},
      {{"--dropdtd", "--stream", "--walker", "--catalogs", "--load-trace", "--strict-namespace"}, 0, 0, 0, 0,
       LINT_DROPDTD | LINT_STREAM | LINT_WALKER | LINT_CATALOGS | LINT_LOAD_TRACE | LINT_STRICT_NS},
  };
  for (const BitsRow &row : rows) {
    Parsed p;
    parse(&p, row.args);
    // Only the first argument labels a row, so the row with --nowarning alone and the one that
    // adds --pedantic report under the same name.
    std::string name = row.args[0];
    EXPECT_EQ(p.result, 0) << name;
    // Bits are added first and removed after. For --nocompact this takes XML_PARSE_COMPACT out of
    // the default and leaves XML_PARSE_BIG_LINES.
    EXPECT_EQ(p.state.parseOptions, (xmlDefault | row.xmlAdd) & ~row.xmlRemove) << name;
    EXPECT_EQ(p.state.htmlOptions, (htmlDefault | row.htmlAdd) & ~row.htmlRemove) << name;
    EXPECT_EQ(p.state.appOptions, row.app) << name;
    EXPECT_EQ(p.err, "") << name;
  }
}

TEST(QuelderOptions, ValuesAndCounters) {
  Parsed p;
  parse(&p, {"a.xml", "-o", "-dash", "--encode", "UTF-16", "--dtdvalid", "u.dtd", "--dtdvalidfpi", "-//X//EN",
             "--pattern", "//a", "--xpath", "//b", "--noout", "--xpath0", "//c", "--pretty", "2",
             "--maxmem", "2147483647", "--max-ampl", "4294967295", "-", "--walker"});
  EXPECT_EQ(p.result, 0);
  LintState &s = p.state;
  EXPECT_STREQ(s.outputFile, "-dash");  // a value is taken whatever it looks like
  EXPECT_STREQ(s.outputEncoding, "UTF-16");
  EXPECT_STREQ(s.dtdValidUrl, "u.dtd");
  EXPECT_STREQ(s.dtdValidFpi, "-//X//EN");
  EXPECT_STREQ(s.patternText, "//a");
  // The later --xpath0 replaces the expression given with --xpath.
  EXPECT_STREQ(s.xpathExpr, "//c");
  EXPECT_STREQ(s.xpathSeparator, "");
  EXPECT_EQ(s.noOutput, 1);  // --walker sets, not adds
  EXPECT_EQ(s.formatStyle, 2);
  // This and the amplification below are the largest values accepted. NumericValues shows that one
  // more is refused for each.
  EXPECT_EQ(s.maxMemory, 2147483647u);
  EXPECT_EQ(s.maxAmplification, 4294967295u);
  // Of all these arguments only the DTD options touch the parser bits, and they ask for loading
  // without setting XML_PARSE_DTDVALID.
  EXPECT_EQ(s.parseOptions, xmlDefault | XML_PARSE_DTDLOAD);

  Parsed q;
  parse(&q, {"--noout", "--xpath", "x", "--xpath", "y"});
  // One from --noout and one from each --xpath: 1 + 1 + 1.
  EXPECT_EQ(q.state.noOutput, 3);
  EXPECT_STREQ(q.state.xpathSeparator, "\n");

  Parsed last;  // a text option as the last argument takes no value
  parse(&last, {"a.xml", "--output"});
  EXPECT_EQ(last.result, 0);
  EXPECT_EQ(last.state.outputFile, nullptr);
}

TEST(QuelderOptions, Repeat) {
  // The first --repeat gives 100 and each further one multiplies by ten. Twelve of them would make
  // 100 times 10 to the 11th, far beyond an int, so the count stops at INT_MAX instead of
  // overflowing.
  const struct { int times; int count; } rows[] = {{0, 1}, {1, 100}, {2, 1000}, {3, 10000}, {12, INT_MAX}};
  for (const auto &row : rows) {
    std::vector<const char *> args{"a.xml"};
    for (int i = 0; i < row.times; i++) args.push_back("--repeat");
    Parsed p;
    parse(&p, args);
    EXPECT_EQ(p.state.repeatCount, row.count) << row.times;
  }
  Parsed shell;
  parse(&shell, {"--repeat", "--shell", "a.xml"});
  // The count is looked at after this second step, which judges options in combination once all
  // are parsed. With --shell the document is handled once, whatever --repeat asked for.
  checkLintOptions(&shell.state);
  EXPECT_EQ(shell.state.repeatCount, 1);
}

TEST(QuelderOptions, UnknownOptionsAndUsage) {
  // Near misses of real options: dashes alone, the one-dash -o written with two, three dashes, a
  // capital letter, a value joined with an equals sign, and a name that does not exist.
  const char *unknown[] = {"--", "--o", "---noout", "-Noout", "--noout=1", "-x"};
  for (const char *arg : unknown) {
    Parsed p;
    parse(&p, {"--noout", arg, "a.xml"});
    EXPECT_EQ(p.result, 1) << arg;
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message and leaves the rest of the usage text free to change.
    EXPECT_EQ(p.err.rfind(std::string("Unknown option ") + arg + "\nUsage : quelder [options] XMLfiles ...\n", 0), 0u)
        << arg;
  }
  Parsed none;
  // With no arguments argv holds just the program name. That is an error too, but the usage comes
  // without a line about an unknown option.
  parse(&none, {});
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.err.rfind("Usage : quelder", 0), 0u);
}

TEST(QuelderOptions, VersionIsPrintedWhileParsing) {
  Parsed p;
  parse(&p, {"--version", "--noout"});
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.state.versionShown, 1);
  // The version goes to the error stream, since that is the one parse captures.
  EXPECT_EQ(p.err.rfind("quelder: using libxml version ", 0), 0u);
  EXPECT_NE(p.err.find("\n   compiled with: Threads Tree Output "), std::string::npos);
}

TEST(QuelderOptions, NumericValues) {
  // Values are plain decimal digits: a space, a plus sign or a suffix makes them invalid, and a
  // minus sign has a message of its own. Both ends of a range are accepted, so --maxmem takes 0
  // while --max-ampl starts at 1. Messages name the option without its dashes, however many were
  // typed. A null value means that the option is the last argument.
  const struct { const char *option, *value; const char *message; } rows[] = {
      {"--maxmem", "0", ""},
      {"--maxmem", "2147483648", "maxmem: integer out of range: 2147483648\n"},
      {"--maxmem", "99999999999999999999999", "maxmem: integer out of range: 99999999999999999999999\n"},
      {"--maxmem", "-1", "maxmem: value not allowed: -1\n"},
      {"--maxmem", "12k", "maxmem: invalid integer: 12k\n"},
      {"--maxmem", "", "maxmem: invalid integer: \n"},
      {"--maxmem", " 5", "maxmem: invalid integer:  5\n"},
      {"--maxmem", "+5", "maxmem: invalid integer: +5\n"},
      {"--maxmem", "5 ", "maxmem: invalid integer: 5 \n"},
      {"--pretty", "3", "pretty: integer out of range: 3\n"},
      {"--pretty", "-1", "pretty: value not allowed: -1\n"},
      {"--max-ampl", "0", "max-ampl: integer out of range: 0\n"},
      {"--max-ampl", "4294967296", "max-ampl: integer out of range: 4294967296\n"},
      {"--max-ampl", "007", ""},
      {"--maxmem", nullptr, "maxmem: missing integer value\n"},
      {"--pretty", nullptr, "pretty: missing integer value\n"},
      {"-max-ampl", nullptr, "max-ampl: missing integer value\n"},
  };
  for (const auto &row : rows) {
    Parsed p;
    std::vector<const char *> args{"a.xml", row.option};
    if (row.value != nullptr) args.push_back(row.value);
    parse(&p, args);
    std::string label = std::string(row.option) + " " + (row.value ? row.value : "(none)");
    EXPECT_EQ(p.err, row.message) << label;
    // The expected result follows from the message: no message means the value was accepted and
    // the result is 0.
    EXPECT_EQ(p.result, row.message[0] != '\0' ? 1 : 0) << label;
  }
  Parsed amp;
  parse(&amp, {"--max-ampl", "007"});
  EXPECT_EQ(amp.state.maxAmplification, 7u);
}

// The one-letter option is known with a single dash only, so --o takes no value, while the long
// names are accepted with one dash or two. An unknown word and a bare dash take none.
TEST(QuelderOptions, TakesValue) {
  const struct { const char *arg; int takes; } rows[] = {
      {"-o", 1}, {"--o", 0}, {"-output", 1}, {"--path", 1}, {"-maxmem", 1}, {"--encode", 1},
      {"--pretty", 1}, {"--dtdvalid", 1}, {"--dtdvalidfpi", 1}, {"--relaxng", 1}, {"--schema", 1},
      {"--pattern", 1}, {"--xpath", 1}, {"--xpath0", 1}, {"--max-ampl", 1}, {"--noout", 0},
      {"-", 0}, {"--", 0}, {"--unknown", 0},
  };
  for (const auto &row : rows) EXPECT_EQ(optionTakesValue(row.arg), row.takes) << row.arg;
}

// Every option is described in the usage text, and every option the usage
// text names exists.
TEST(QuelderOptions, UsageNamesEveryOption) {
  Capture cap;
  printUsage(cap.f, "quelder");
  std::string usage = cap.text();
  // lintOptionName gives null past the last option, which ends the loop.
  for (size_t i = 0; const char *name = lintOptionName(i); i++) {
    std::string word = std::string(strcmp(name, "o") == 0 ? "-" : "--") + name;
    bool found = false;
    for (size_t at = usage.find(word); at != std::string::npos && !found; at = usage.find(word, at + 1)) {
      // The name must end here, or --xpath would be found inside --xpath0 and --dtdvalid inside
      // --dtdvalidfpi. A match at the very end of the text reads the string's closing zero, which
      // passes as an end.
      char next = usage[at + word.size()];
      found = !(isalnum(static_cast<unsigned char>(next)) || next == '-');
    }
    EXPECT_TRUE(found) << word;
  }
  // The other direction: cuts out each word that starts with two dashes, up to the first character
  // that is neither a letter, a digit nor a dash, and asks the parser's table for it.
  for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 1)) {
    size_t end = at + 2;
    while (end < usage.size() && (isalnum(static_cast<unsigned char>(usage[end])) || usage[end] == '-')) end++;
    std::string word = usage.substr(at, end - at);
    EXPECT_TRUE(isLintOption(word.c_str())) << word;
    at = end;
  }
}

TEST(QuelderPaths, Splitting) {
  // Semicolons and spaces both separate, and runs of them make no empty entries. The last row
  // shows that a second call adds to the paths of the first.
  const struct { std::vector<const char *> values; std::vector<std::string> dirs; } rows[] = {
      {{"a;b c"}, {"a", "b", "c"}},
      {{";;a  ;; b;"}, {"a", "b"}},
      {{"", " ; "}, {}},
      {{"x", "y;z"}, {"x", "y", "z"}},
  };
  for (const auto &row : rows) {
    LintState s{};
    initLintState(&s);
    for (const char *v : row.values) parsePaths(&s, v);
    ASSERT_EQ(s.pathCount, static_cast<int>(row.dirs.size()));
    for (int i = 0; i < s.pathCount; i++) {
      EXPECT_EQ(reinterpret_cast<const char *>(s.paths[i]), row.dirs[i]);
      xmlFree(s.paths[i]);
    }
    EXPECT_EQ(s.exitStatus, 0);
  }
}

TEST(QuelderPaths, AtMostSixtyFour) {
  std::string many;
  // Makes "d0;d1;...;d63", which is exactly 64 entries, with no separator at the end.
  for (int i = 0; i < 64; i++) many += (i ? ";d" : "d") + std::to_string(i);
  // a separator after the 64th entry is already one entry too many
  const struct { const char *extra; bool refused; } rows[] = {{"", false}, {";", true}, {" last", true}};
  for (const auto &row : rows) {
    Capture cap;
    LintState s{};
    initLintState(&s);
    s.errorStream = cap.f;
    std::string text = many + row.extra;
    parsePaths(&s, text.c_str());
    // A refusal keeps the 64 paths already taken. It shows only in the message and in the exit
    // status.
    EXPECT_EQ(s.pathCount, 64);
    EXPECT_STREQ(reinterpret_cast<const char *>(s.paths[63]), "d63");
    EXPECT_EQ(cap.text(), row.refused ? "MAX_PATHS reached: too many paths\n" : "") << row.extra;
    EXPECT_EQ(s.exitStatus, row.refused ? 1 : 0);
    for (int i = 0; i < s.pathCount; i++) xmlFree(s.paths[i]);
  }
}

TEST(QuelderMemory, LimitIsInclusiveAndRefusalsKeepBlocks) {
  xmlFreeFunc f;
  xmlMallocFunc m;
  xmlReallocFunc r;
  xmlStrdupFunc d;
  // The allocator in force is kept so that the last line can put it back for the tests that
  // follow.
  xmlMemGet(&f, &m, &r, &d);
  // the counting allocator counts only what goes through it
  int base = xmlMemUsed();
  // The limit is on the total in use, so what was already counted is added. That leaves 100 bytes
  // for this test, and the blocks of 60 and 40 below use them up.
  installMemoryLimit(base + 100);
  EXPECT_EQ(memoryLimitExceeded(), 0);
  void *a = limitedMalloc(60);
  ASSERT_NE(a, nullptr);
  // Filled so that the byte read after the refused realloc shows that the block was left as it
  // was.
  memset(a, 'x', 60);
  void *b = limitedMalloc(40);  // exactly at the limit
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(memoryLimitExceeded(), 0);
  EXPECT_EQ(limitedMalloc(1), nullptr);
  EXPECT_EQ(memoryLimitExceeded(), 1);
  // One byte more would make 101. As with the standard realloc, a refusal gives null and the old
  // block still belongs to the caller.
  EXPECT_EQ(limitedRealloc(a, 61), nullptr);
  EXPECT_EQ(static_cast<char *>(a)[59], 'x');  // still valid
  // Shrinking brings the total down to 20 + 40 = 60, which leaves room for the 40 bytes of the
  // copy.
  a = limitedRealloc(a, 20);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(limitedStrdup(nullptr), nullptr);
  // 40 bytes with the zero: at the limit again
  char *copy = limitedStrdup("012345678901234567890123456789012345678");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "012345678901234567890123456789012345678");
  // Needs two bytes, one for the letter and one for the zero, with none left.
  EXPECT_EQ(limitedStrdup("x"), nullptr);
  EXPECT_EQ(memoryLimitExceeded(), 1);  // never cleared
  limitedFree(copy);
  limitedFree(b);
  limitedFree(a);
  EXPECT_EQ(xmlMemUsed(), base);
  xmlMemSetup(f, m, r, d);
}

// Refuses exactly one request, the one numbered failAt, of the counting
// allocator; -1 refuses none.
long failAt = -1;
// Counts malloc, realloc and strdup requests together, in the order they are made. runPass sets it
// back to 0 for every pass.
long requests = 0;
// Tells whether the pass got as far as request failAt. The test's inner loop ends on the first
// pass that leaves it false.
bool refused = false;

// Compares before it counts, so requests are numbered from 0 and failAt = 0 refuses the first one.
// The count never equals -1.
bool refuseThis() {
  if (requests++ != failAt) return false;
  refused = true;
  return true;
}
// These three pass on to libxml's counting allocator, so blocks made before, during and after a
// pass can all be released with xmlMemFree.
void *failingMalloc(size_t n) { return refuseThis() ? nullptr : xmlMemMalloc(n); }
void *failingRealloc(void *p, size_t n) { return refuseThis() ? nullptr : xmlMemRealloc(p, n); }
char *failingStrdup(const char *t) { return refuseThis() ? nullptr : xmlMemoryStrdup(t); }

// Takes libxml's error reports and drops them, because refused allocations would otherwise fill
// the test's output with messages.
void silent(void *, const xmlError *) {}

// Names in the folder of path that a save left beside it.
std::vector<std::string> temporariesBeside(const std::string &path) {
  // The path must contain a slash. For "/d/out" the folder is "/d" and names have to start with
  // "out." and end in ".tmp", so "out.0.tmp" is reported and "out" itself is not.
  std::string dir = path.substr(0, path.rfind('/'));
  std::string base = path.substr(path.rfind('/') + 1) + ".";
  std::vector<std::string> names;
  std::vector<std::string> left;
  plat::listDirectory(dir.c_str(), &names);
  for (const std::string &n : names)
    if (n.rfind(base, 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) left.push_back(n);
  return left;
}

// Gives "(absent)" for a file that cannot be opened, so that a missing output can be told from an
// empty one.
std::string readAll(const std::string &path) {
  std::string out;
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) return "(absent)";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

// A failed ASSERT returns from this helper only, and the calling test goes on with its failure
// recorded.
void writeFile(const std::string &path, const char *text) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fputs(text, f);
  fclose(f);
}

struct Pass {
  int status;
  std::string output;
};

// One tree-mode pass over file with the options, the output going to out,
// with the allocation numbered failAt refused.
Pass runPass(std::vector<const char *> args, const std::string &file, const std::string &out) {
  Parsed p;
  parse(&p, args);
  LintState *s = &p.state;
  FILE *err = tmpfile();
  s->errorStream = err;
  // The schema is parsed before the refusing allocator is installed, so refusals fall on the work
  // of processDocument alone.
  if (s->schemaFile != nullptr) {
    xmlSchemaParserCtxt *c = xmlSchemaNewParserCtxt(s->schemaFile);
    s->xsdSchema = xmlSchemaParse(c);
    xmlSchemaFreeParserCtxt(c);
  }
  xmlParserCtxt *ctxt = xmlNewParserCtxt();
  xmlCtxtUseOptions(ctxt, s->parseOptions);
  xmlCtxtSetErrorHandler(ctxt, silent, nullptr);
  xmlCtxtSetResourceLoader(ctxt, lintResourceLoader, s);
  s->parserContext = ctxt;
  // Without this the file from the previous pass would be read as the output of one that wrote
  // nothing.
  remove(out.c_str());
  // results meant for standard output go to out as well
  int savedStdout = -1;
  if (s->outputFile == nullptr) {
    // Text still waiting in the buffer belongs to the real standard output, so it goes out before
    // descriptor 1 is pointed at the file.
    fflush(stdout);
    savedStdout = dup(1);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
  }
  // Reset right before the refusing functions go in, so request 0 is the first one made under
  // them.
  requests = 0;
  refused = false;
  xmlMemSetup(xmlMemFree, failingMalloc, failingRealloc, failingStrdup);
  processDocument(s, file.c_str());
  // The plain counting functions come back before the clean-up, so no request made there can be
  // refused or counted.
  xmlMemSetup(xmlMemFree, xmlMemMalloc, xmlMemRealloc, xmlMemoryStrdup);
  if (savedStdout >= 0) {
    // Brings buffered results into out before descriptor 1 is pointed back. Otherwise they would
    // land on the real standard output and be missing from the file read below.
    fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
  }
  xmlFreeParserCtxt(ctxt);
  if (s->xsdSchema != nullptr) xmlSchemaFree(s->xsdSchema);
  xmlResetLastError();  // the library's copy of the last message is no leak
  fclose(err);
  return Pass{s->exitStatus, readAll(out)};
}

// Whichever allocation fails, a pass leaks no descriptor and no memory and
// leaves no temporary file; a pass that succeeds wrote the whole output, and
// one that fails wrote it whole or not at all (XInclude alone fails softly:
// the document is written as far as it was included).
TEST(QuelderPipeline, EveryRefusedAllocation) {
  if (testsys::kLibxmlWideNames) GTEST_SKIP() << "libxml2 reads through a refused allocation when it widens a file name";
  std::string dir = testsys::makeTempDir("quelder-unit-");
  ASSERT_NE(dir, "");
  std::string inc = dir + "/x.xml", valid = dir + "/v.xml", out = dir + "/out", dtd = dir + "/d.dtd",
              xsd = dir + "/s.xsd";
  // Two kinds of input: this one pulls in p.xml through XInclude, and v.xml names a DTD that the
  // validating rows load.
  writeFile(inc, "<?xml version=\"1.0\"?>\n"
                 "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><a>1</a><xi:include href=\"p.xml\"/></r>\n");
  writeFile(dir + "/p.xml", "<a>2</a>");
  writeFile(valid, "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"d.dtd\">\n<r><a>1</a></r>\n");
  writeFile(dtd, "<!ELEMENT r (a*)>\n<!ELEMENT a (#PCDATA)>\n");
  writeFile(xsd, "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r'/></xs:schema>");
  xmlSetStructuredErrorFunc(nullptr, silent);
  // every block of the test comes from the counting allocator, so that what
  // it counts is all there is
  xmlResetLastError();
  xmlFreeFunc f;
  xmlMallocFunc m;
  xmlReallocFunc r;
  xmlStrdupFunc d;
  xmlMemGet(&f, &m, &r, &d);
  xmlMemSetup(xmlMemFree, xmlMemMalloc, xmlMemRealloc, xmlMemoryStrdup);
  // The file member is a reference to valid or inc. The arguments point into out, xsd and dtd, so
  // those strings must not change while the rows are in use.
  const struct { std::vector<const char *> args; const std::string &file; } rows[] = {
      {{"-o", out.c_str()}, valid},
      {{"--compress", "-o", out.c_str()}, valid},
      {{"--format", "--noblanks", "-o", out.c_str()}, valid},
      {{"--copy", "--dropdtd", "--loaddtd", "-o", out.c_str()}, valid},
      {{"--postvalid", "--schema", xsd.c_str(), "-o", out.c_str()}, valid},
      {{"--dtdvalid", dtd.c_str(), "-o", out.c_str()}, valid},
      {{"--xinclude", "-o", out.c_str()}, inc},
      {{"--xpath", "//a | //r/@*"}, valid},
      {{"--xpath", "string(//a)"}, valid},
  };
  for (const auto &row : rows) {
    std::string label;
    for (const char *a : row.args) label += std::string(a) + " ";
    failAt = -1;
    // With nothing refused, this pass gives the output that later ones are measured against.
    Pass whole = runPass(row.args, row.file, out);
    ASSERT_EQ(whole.status, 0) << label;
    ASSERT_NE(whole.output, "(absent)") << label;
    runPass(row.args, row.file, out);  // what the library sets up once is in place now
    // Taken after the second pass, so memory that the library sets up once and keeps is not
    // mistaken for a leak.
    int used = xmlMemUsed();
    int fds = testsys::openDescriptors();
    // Refuses request 0, then 1, and so on, one in each pass. When a pass ends without reaching
    // failAt, every request has had its turn and the row is done.
    for (failAt = 0;; failAt++) {
      Pass pass = runPass(row.args, row.file, out);
      if (!refused) break;
      std::string at = label + "refusing request " + std::to_string(failAt) + ", status " +
                       std::to_string(pass.status);
      EXPECT_EQ(xmlMemUsed(), used) << at;
      EXPECT_EQ(testsys::openDescriptors(), fds) << at;
      EXPECT_TRUE(temporariesBeside(out).empty()) << at;
      if (row.args[0] == std::string("--xpath")) {
        // results go out as they are made: a failure may cut them short, but
        // is never taken for a write error
        EXPECT_NE(pass.status, 6) << at;
        if (pass.status == 0) {
          EXPECT_EQ(pass.output, whole.output) << at;
        }
        continue;
      }
      // Status 1 on the XInclude document is the soft failure, where the output may be incomplete
      // and is not compared.
      bool soft = pass.status == 1 && row.file == inc;
      // Success requires the whole output. A hard failure may leave no file, but if there is one
      // it must be whole. A success with no file fails here too, since "(absent)" differs from the
      // reference.
      if (pass.status == 0 || (!soft && pass.output != "(absent)")) {
        EXPECT_EQ(pass.output, whole.output) << at;
      }
    }
  }
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  failAt = -1;
  xmlCleanupParser();  // what the library set up here goes back to the same allocator
  xmlMemSetup(f, m, r, d);
  // rmdir removes only an empty folder, so every file made above has to be named here.
  for (const char *name : {"x.xml", "p.xml", "v.xml", "d.dtd", "s.xsd", "out"}) remove((dir + "/" + name).c_str());
  rmdir(dir.c_str());
}

}  // namespace
