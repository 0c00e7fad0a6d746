// zstd's frame lister (--list) on the input as a file: frame and block
// headers, skippable frames, truncation.  The first byte picks the table or
// the verbose listing and whether the file is listed twice (totals line).
#include "common.h"
#include "fileio.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::quietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static fuzz::MemFile file("frames.zst");
  int displayLevel = data[0] & 1 ? 3 : 2;
  unsigned count = data[0] & 2 ? 2 : 1;
  file.set(data + 1, size - 1);
  const char *names[2] = {file.path(), file.path()};
  FIO_listFiles(count, names, displayLevel);
  return 0;
}
