// The three SAX handler tables: which callbacks each carries, its magic, and
// which one the run's settings select; the shell's saving when the disk
// fills up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <libxml/parser.h>

#include "driver.h"
#include "sax.h"
#include "shell.h"

namespace {

// The 27 callbacks from internalSubset to externalSubset, in the record's order.
std::vector<const void *> sharedCallbacks(const xmlSAXHandler &h) {
  return {reinterpret_cast<const void *>(h.internalSubset), reinterpret_cast<const void *>(h.isStandalone),
          reinterpret_cast<const void *>(h.hasInternalSubset),
          reinterpret_cast<const void *>(h.hasExternalSubset), reinterpret_cast<const void *>(h.resolveEntity),
          reinterpret_cast<const void *>(h.getEntity), reinterpret_cast<const void *>(h.entityDecl),
          reinterpret_cast<const void *>(h.notationDecl), reinterpret_cast<const void *>(h.attributeDecl),
          reinterpret_cast<const void *>(h.elementDecl), reinterpret_cast<const void *>(h.unparsedEntityDecl),
          reinterpret_cast<const void *>(h.setDocumentLocator), reinterpret_cast<const void *>(h.startDocument),
          reinterpret_cast<const void *>(h.endDocument), reinterpret_cast<const void *>(h.startElement),
          reinterpret_cast<const void *>(h.endElement), reinterpret_cast<const void *>(h.reference),
          reinterpret_cast<const void *>(h.characters), reinterpret_cast<const void *>(h.ignorableWhitespace),
          reinterpret_cast<const void *>(h.processingInstruction), reinterpret_cast<const void *>(h.comment),
          reinterpret_cast<const void *>(h.warning), reinterpret_cast<const void *>(h.error),
          reinterpret_cast<const void *>(h.fatalError), reinterpret_cast<const void *>(h.getParameterEntity),
          reinterpret_cast<const void *>(h.cdataBlock), reinterpret_cast<const void *>(h.externalSubset)};
}

TEST(QuelderSax, QuietTableHasNoCallbacks) {
  for (const void *cb : sharedCallbacks(saxQuietHandler)) EXPECT_EQ(cb, nullptr);
  EXPECT_EQ(saxQuietHandler.startElementNs, nullptr);
  EXPECT_EQ(saxQuietHandler.endElementNs, nullptr);
  EXPECT_EQ(saxQuietHandler.serror, nullptr);
  EXPECT_EQ(saxQuietHandler.initialized, XML_SAX2_MAGIC);
}

TEST(QuelderSax, TraceTablesShareTheSameHandlers) {
  std::vector<const void *> one = sharedCallbacks(saxTraceHandler1);
  std::vector<const void *> two = sharedCallbacks(saxTraceHandler2);
  ASSERT_EQ(one.size(), 27u);
  for (size_t i = 0; i < one.size(); i++) {
    EXPECT_NE(one[i], nullptr) << "callback " << i;
    EXPECT_EQ(one[i], two[i]) << "callback " << i;
  }
  EXPECT_EQ(saxTraceHandler1.startElementNs, nullptr);
  EXPECT_EQ(saxTraceHandler1.endElementNs, nullptr);
  EXPECT_EQ(saxTraceHandler1.initialized, 1u);
  EXPECT_NE(saxTraceHandler2.startElementNs, nullptr);
  EXPECT_NE(saxTraceHandler2.endElementNs, nullptr);
  EXPECT_EQ(saxTraceHandler2.initialized, XML_SAX2_MAGIC);
  for (const xmlSAXHandler *h : {&saxTraceHandler1, &saxTraceHandler2}) {
    EXPECT_EQ(h->serror, nullptr);
    EXPECT_EQ(h->_private, nullptr);
  }
}

TEST(QuelderSax, SettingsSelectTheTable) {
  LintState s{};
  initLintState(&s);
  EXPECT_EQ(saxHandlerFor(&s), &saxTraceHandler2);
  s.parseOptions |= XML_PARSE_SAX1;
  EXPECT_EQ(saxHandlerFor(&s), &saxTraceHandler1);
  s.noOutput = 2;  // --xpath twice, or --noout with --xpath
  EXPECT_EQ(saxHandlerFor(&s), &saxQuietHandler);
  s.parseOptions &= ~XML_PARSE_SAX1;
  EXPECT_EQ(saxHandlerFor(&s), &saxQuietHandler);
}

std::string readWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the shell on the document read from docFile, as if it came from
// fileName, with the given commands as its standard input, the prompt sent
// to the null device and files limited to maxBytes (as on a full disk).
// Returns the shell's output.
std::string shellSession(const std::string &docFile, const std::string &fileName,
                         const std::string &script, rlim_t maxBytes) {
  std::string scriptPath = docFile + ".script";
  std::ofstream(scriptPath) << script;
  xmlDocPtr doc = xmlReadFile(docFile.c_str(), nullptr, 0);
  EXPECT_NE(doc, nullptr);
  FILE *out = tmpfile();
  EXPECT_NE(freopen(scriptPath.c_str(), "r", stdin), nullptr);
  fflush(stdout);
  int savedStdout = dup(1);
  int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  close(devNull);
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = maxBytes;
  setrlimit(RLIMIT_FSIZE, &small);
  runShell(doc, fileName.c_str(), out);
  setrlimit(RLIMIT_FSIZE, &old);
  fflush(stdout);
  dup2(savedStdout, 1);
  close(savedStdout);
  xmlFreeDoc(doc);
  std::string text;
  rewind(out);
  for (int c; (c = fgetc(out)) != EOF;) text += static_cast<char>(c);
  fclose(out);
  return text;
}

// A save or write that runs out of room leaves the file it replaces intact.
TEST(QuelderShell, FailedSaveKeepsTheOriginal) {
  char dir[] = "/tmp/quelder-unit-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string big = std::string(dir) + "/big.xml";
  std::string target = std::string(dir) + "/doc.xml";
  std::string bigText = "<?xml version=\"1.0\"?>\n<a>" + std::string(8000, 'x') + "</a>\n";
  std::string original = "<?xml version=\"1.0\"?>\n<old/>\n";
  std::ofstream(big) << bigText;
  std::ofstream(target) << original;

  std::string out = shellSession(big, target, "save\ncd a\nwrite " + target + "\nbye\n", 1024);
  EXPECT_EQ(out, "Failed to save to " + target + "\nFailed to write to " + target + "\n");
  EXPECT_TRUE(readWhole(target) == original) << "the target was changed";
  std::ifstream temp(target + ".0.tmp");
  EXPECT_FALSE(temp.good()) << "a temporary file was left behind";

  // With room enough the same commands replace the file.
  out = shellSession(big, target, "save\nbye\n", RLIM_INFINITY);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(readWhole(target) == bigText) << "the target was not replaced";
  std::string cleanup = std::string("rm -rf ") + dir;
  EXPECT_EQ(system(cleanup.c_str()), 0);
}

}  // namespace
