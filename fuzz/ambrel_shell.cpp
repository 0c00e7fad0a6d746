// ambrel's catalog shell: line reading, the command word, the argument
// splitting (also checked alone) and the dispatch to lookups and edits of
// the default catalog.  The input's bytes before a zero byte, when there is
// one, are first loaded as the catalog file argument.  Inputs that could
// name devices or system files (as catalogs loaded on demand) are skipped.
#include <cstring>
#include <string>

#include "ambrel.h"
#include "operations.h"
#include "options.h"
#include "shell.h"
#include "common.h"
#include "libxml.h"
#include "xml_common.h"

using namespace ambrel;

namespace {

// Every argument starts inside the text and ends before its end.
void checkSplit(const uint8_t *data, size_t size) {
  std::string text = fuzz::text(data, size);
  std::string buffer = text + std::string(2, '\0');
  char *args[kShellMaxArgs];
  int n = splitArguments(buffer.data(), args);
  if (n < 0 || n > kShellMaxArgs) abort();
  for (int i = 0; i < n; i++) {
    if (args[i] < buffer.data() || args[i] > buffer.data() + text.size()) abort();
    if (args[i] + strlen(args[i]) > buffer.data() + text.size()) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::quietStdout();
  fuzz::quietXml();
  setenv("XML_CATALOG_FILES", "", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  if (data[0] == 'S') {
    checkSplit(data + 1, size - 1);
    return 0;
  }
  for (const char *word : {"dev", "proc", "sys", "..", "run"})
    if (fuzz::holds(data, size, word)) return 0;
  static fuzz::StdinFeed feed;
  static fuzz::MemFile catalog("catalog");
  Settings s;
  initSettings(&s, "ambrel");
  s.shell = 1;
  const uint8_t *commands = data;
  size_t commandsSize = size;
  if (const void *nul = memchr(data, 0, size)) {
    size_t n = static_cast<size_t>(static_cast<const uint8_t *>(nul) - data);
    catalog.set(data, n);
    loadCatalogWord(&s, catalog.path());
    commands = data + n + 1;
    commandsSize = size - n - 1;
  }
  feed.set(commands, commandsSize);
  catalogShell(&s);
  xmlCatalogSetDebug(0);
  xmlCatalogCleanup();
  return 0;
}
