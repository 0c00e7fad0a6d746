// The interpreter's option scan on the input's zero-separated words: every
// index it reports lies inside the words.
#include "common.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Words words(data, size, "lua");
  const char *name = "lua";
  lua_scan scan = scan_arguments(words.argc(), words.argv(), &name);
  if (scan.script < -1 || scan.script > words.argc()) abort();
  for (const char *word : {"-e", "-l", "-i", "-v", "-E", "-W", "--", "-"}) {
    const lua_option_row *row = find_lua_option(word);
    if (row && !row->name) abort();
  }
  return 0;
}
