// ferrow's code-page handler (-w): the encoding name a document declares,
// the byte table built for it and the conversion of the bytes that follow.
// The input: the name, a zero byte, then bytes to convert.
#include <cstring>
#include <string>

#include "common.h"
#include "encoding.h"
#include "ferrow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string name = fuzz::text(data, size);
  XML_Encoding info;
  memset(&info, 0, sizeof info);
  if (code_page_encoding(nullptr, name.c_str(), &info) != XML_STATUS_OK) return 0;
  size_t i = name.size() + 1;
  for (; i < size; i++) {
    int m = info.map[data[i]];
    if (m == -1) continue;
    if (m < -4 || m > 0xFFFF) abort();  // outside what Expat accepts
    if (m == -2 && i + 1 < size && info.convert) {
      char pair[2] = {static_cast<char>(data[i]), static_cast<char>(data[i + 1])};
      int unit = info.convert(info.data, pair);
      if (unit < -1 || unit > 0xFFFF) abort();
      i++;
    }
  }
  if (info.release) info.release(info.data);
  return 0;
}
