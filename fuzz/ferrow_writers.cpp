// ferrow's output writers (canonical, with and without namespaces and
// notations, copy, meta) over Expat's events for the input as a document,
// with the Windows code-page handler installed as the -w option does.  The
// first byte picks the writer and the options.
#include <cstring>

#include "common.h"
#include "cmdline.h"
#include "encoding.h"
#include "ferrow.h"
#include "input.h"
#include "output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  data++;
  size--;
  Settings s;
  settings_defaults(&s);
  static const OutputType types[] = {OutputType::canonical, OutputType::copy, OutputType::meta, OutputType::timing};
  s.output_type = types[pick & 3];
  s.namespaces = pick & 4;
  s.notations = pick & 8;
  s.windows_code_pages = pick & 16;
  OwnedParser parser(s.namespaces ? XML_ParserCreateNS(nullptr, kNamespaceSeparator) : XML_ParserCreate(nullptr));
  XML_Parser p = parser.get();
  if (!p) return 0;
  WriterContext ctx;
  ctx.out = fuzz::nullStream();
  XML_SetUserData(p, &ctx);
  install_output_handlers(p, &s, &ctx);
  if (s.windows_code_pages) XML_SetUnknownEncodingHandler(p, code_page_encoding, nullptr);
  // in two pieces, so that events cross a buffer boundary
  size_t first = size / 2;
  if (XML_Parse(p, reinterpret_cast<const char *>(data), static_cast<int>(first), XML_FALSE) == XML_STATUS_OK)
    XML_Parse(p, reinterpret_cast<const char *>(data + first), static_cast<int>(size - first), XML_TRUE);
  finish_output(&ctx, s.output_type);
  return 0;
}
