// Windows code pages as extra encodings (-w): the unknown-encoding handler
// builds the parser's byte table from the platform's code-page service.
#include <cstdlib>
#include <new>

#include "encoding.h"
#include "ferrow.h"

namespace {

int XMLCALL code_page_char(void *data, const char *s) {
  char16_t unit[2];
  if (static_cast<const plat::CodePage *>(data)->toUtf16(s, 2, unit, 2) != 1) return -1;
  return unit[0];
}

void XMLCALL code_page_release(void *data) { delete static_cast<plat::CodePage *>(data); }

// Reads the code-page number of a "windows-NNNN" name (any case).  Returns
// 0, or -1 when the name is not of that form.
int code_page_number(const XML_Char *name, unsigned *number) {
  static const char lower[] = "windows-", upper[] = "WINDOWS-";
  for (int i = 0; i < 8; i++)
    if (name[i] != lower[i] && name[i] != upper[i]) return -1;
  unsigned n = 0;
  for (const XML_Char *c = name + 8; *c; c++) {
    if (*c < '0' || *c > '9') return -1;
    n = n * 10 + static_cast<unsigned>(*c - '0');
    if (n >= 65536) return -1;
  }
  // 0 to 3 are the system's current code pages, not code pages of their own
  if (n < 4) return -1;
  *number = n;
  return 0;
}

}  // namespace

/*
** Fills the byte table of a code page: a code unit per byte, -1 for an
** invalid byte, -2 for the first byte of a two-byte sequence.  Returns 1, or
** 0 when the code page cannot be described that way.
*/
int code_page_table(const plat::CodePage &page, int map[256]) {
  plat::CodePageInfo info;
  if (page.info(&info) != 0 || info.maxCharSize > 2) return 0;
  for (int i = 0; i < 256; i++) map[i] = -1;
  if (info.maxCharSize == 2) {
    for (int i = 0; i < 12 && (info.leadBytes[i] || info.leadBytes[i + 1]); i += 2)
      for (int b = info.leadBytes[i]; b <= info.leadBytes[i + 1]; b++) map[b] = -2;
  }
  for (int b = 0; b < 256; b++) {
    if (map[b] != -1) continue;
    char c = static_cast<char>(b);
    char16_t unit[2];
    if (page.toUtf16(&c, 1, unit, 2) == 1) map[b] = unit[0];
  }
  return 1;
}

/*
** The unknown-encoding handler: accepts "windows-NNNN" for a code page the
** platform knows whose characters take at most two bytes.  Returns 1 when
** *info was filled, 0 to decline.
*/
int XMLCALL code_page_encoding(void *, const XML_Char *name, XML_Encoding *info) {
  unsigned number = 0;
  if (code_page_number(name, &number) != 0) return XML_STATUS_ERROR;
  auto *page = new (std::nothrow) plat::CodePage;
  if (!page) return XML_STATUS_ERROR;
  if (page->open(number) != 0 || !code_page_table(*page, info->map)) {
    delete page;
    return XML_STATUS_ERROR;
  }
  info->data = page;
  info->convert = code_page_char;
  info->release = code_page_release;
  return XML_STATUS_OK;
}
