// The shell's saving when the disk fills up, shown by a limit on the size of
// files (a POSIX resource limit and its signal: POSIX builds only).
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
#include "shell.h"

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so compare
// against text that is not empty.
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
  // The stream is a temporary, closed at the end of this statement. The script is therefore
  // complete on disk before stdin is reopened on it.
  std::ofstream(scriptPath) << script;
  xmlDocPtr doc = xmlReadFile(docFile.c_str(), nullptr, 0);
  EXPECT_NE(doc, nullptr);
  FILE *out = tmpfile();
  EXPECT_NE(freopen(scriptPath.c_str(), "r", stdin), nullptr);
  // Text already buffered for the real stdout has to leave before descriptor 1 is switched, or it
  // would end up in the null device.
  fflush(stdout);
  int savedStdout = dup(1);
  int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  close(devNull);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the shell can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The hard limit stays as it was, because an unprivileged process may raise its soft limit again
  // only up to the hard one.
  small.rlim_cur = maxBytes;
  setrlimit(RLIMIT_FSIZE, &small);
  runShell(doc, fileName.c_str(), out);
  setrlimit(RLIMIT_FSIZE, &old);
  // The buffered prompt must go to the null device before descriptor 1 points at the real output
  // again.
  fflush(stdout);
  dup2(savedStdout, 1);
  close(savedStdout);
  xmlFreeDoc(doc);
  std::string text;
  // Switching a stream from writing to reading needs a flush or a repositioning in between, and
  // rewind provides both.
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
  // The 8000 characters make the document far larger than the 1024 bytes allowed in the first
  // session. Its layout also matches what the serializer writes, since the final check compares
  // the saved file with this text byte by byte.
  std::string bigText = "<?xml version=\"1.0\"?>\n<a>" + std::string(8000, 'x') + "</a>\n";
  std::string original = "<?xml version=\"1.0\"?>\n<old/>\n";
  std::ofstream(big) << bigText;
  std::ofstream(target) << original;

  // Both commands aim at the same target: save writes the document, and write, after the cd, the
  // element holding the long text. Each passes the limit, so two messages are expected.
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
