// zstd's --filelist reading: the input is the list file; its lines become a
// name table, which is then joined with a second one as the option scan does.
#include <cstring>

#include "common.h"
#include "util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzz::MemFile file("list.txt");
  file.set(data, size);
  FileNameTable *table = UTIL_readFileList(file.path());
  if (!table) return 0;
  size_t total = 0;
  for (size_t i = 0; i < table->count; i++) total += strlen(table->fileNames[i]);
  if (total > size) abort();  // every name lies inside the list
  FileNameTable *more = UTIL_newFileNameTable(1);
  if (!more) abort();
  UTIL_addFileName(more, "extra");
  FileNameTable *joined = UTIL_joinFileNameTables(table, more);
  if (joined) {
    if (joined->count == 0 || strcmp(joined->fileNames[joined->count - 1], "extra") != 0) abort();
    UTIL_dropFileNameTable(joined);
  }
  return 0;
}
