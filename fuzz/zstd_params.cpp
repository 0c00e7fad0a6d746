// zstd's parameter strings and number readers: --zstd=, --adapt=, the
// --train-*= specs, the K/M/G readers, and the whole option scan on the
// input's zero-separated words.  The first byte picks the reader.
#include <cstring>
#include <string>

#include "cmdline.h"
#include "common.h"
#include "exit_guard.h"

namespace {

void scanWords(const uint8_t *data, size_t size) {
  fuzz::Words words(data, size, "zstd");
  CliState state;
  CLI_initState(&state, "zstd");
  state.displayLevel = 1;  // quiet: only the parse matters
  FileNameTable *inputs = UTIL_newFileNameTable(static_cast<size_t>(words.argc()));
  FileNameTable *lists = UTIL_newFileNameTable(static_cast<size_t>(words.argc()));
  if (!inputs || !lists) abort();
  fuzz::guardedRun([&] { CLI_parseArgs(&state, words.argc(), words.argv(), inputs, lists); });
  UTIL_dropFileNameTable(inputs);
  UTIL_dropFileNameTable(lists);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t which = data[0] % 9;
  data++;
  size--;
  if (which == 8) {
    scanWords(data, size);
    return 0;
  }
  std::string text = fuzz::text(data, size);
  const char *cursor = text.c_str();
  CliState state;
  memset(&state, 0, sizeof state);
  state.displayLevel = 1;
  fuzz::guardedRun([&] {
    switch (which) {
      case 0: {
        unsigned value;
        readU32ArgChecked(&cursor, &value);
        break;
      }
      case 1: readZstdParams(cursor, &state); break;
      case 2: {
        int low = 1, high = 19;
        readAdaptBounds(cursor, &low, &high, 1);
        break;
      }
      case 3: readCoverSpec(cursor, &state.coverSettings, 1); break;
      case 4: readFastCoverSpec(cursor, &state.fastCoverSettings, 1); break;
      case 5: readLegacySpec(cursor, &state.dictSelectivity, 1); break;
      case 6: readSizeArg(&cursor, 1); break;
      default: readIntArg(&cursor, 1); break;
    }
  });
  // the cursor stays inside the text
  if (cursor < text.c_str() || cursor > text.c_str() + text.size()) abort();
  return 0;
}
