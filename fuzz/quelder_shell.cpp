// quelder's navigation shell: line reading and splitting, command dispatch
// and the commands on a document (the input's bytes before a zero byte, or a
// sample).  Inputs naming the commands that read or write files (load, save,
// write, relaxng, validate) are skipped: they would touch the machine.
#include "common.h"
#include "driver.h"
#include "loader.h"
#include "shell.h"
#include "xml_common.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::quietStdout();
  fuzz::quietXml();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (const char *word : {"load", "save", "write", "relaxng", "valid"})
    if (fuzz::holds(data, size, word)) return 0;
  static fuzz::StdinFeed feed;
  const uint8_t *commands;
  size_t commandsSize;
  xmlDocPtr doc = fuzz::documentAndRest(data, size, &commands, &commandsSize);
  if (!doc) abort();
  feed.set(commands, commandsSize);
  runShell(doc, "fuzz.xml", fuzz::nullStream());
  xmlFreeDoc(doc);
  return 0;
}
