// Code pages through the system's own code-page service.
#include "codepage.h"

#include <windows.h>

namespace plat {

CodePage::~CodePage() = default;

// The number is cleared first, so after a failed open info() and toUtf16() refuse to work instead
// of using the previous page.
int CodePage::open(unsigned number) {
  number_ = 0;
  if (!IsValidCodePage(number)) return -1;
  number_ = number;
  return 0;
}

int CodePage::info(CodePageInfo *out) const {
  *out = CodePageInfo{};
  CPINFO ci;
  if (number_ == 0 || !GetCPInfo(number_, &ci)) return -1;
  out->maxCharSize = static_cast<int>(ci.MaxCharSize);
  // Twelve bytes are up to six first-to-last ranges of lead bytes; unused places are zero.
  for (int i = 0; i < 12; i++) out->leadBytes[i] = ci.LeadByte[i];
  return 0;
}

int CodePage::toUtf16(const char *bytes, int length, char16_t *out, int capacity) const {
  if (number_ == 0 || length < 1 || length > 2 || capacity < 1) return 0;
  wchar_t w[4];
  // The error flag makes an invalid sequence fail with 0 instead of yielding a substitute
  // character.
  int n = MultiByteToWideChar(number_, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS, bytes, length, w, 4);
  // some code pages take no flag but the error one
  if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS)
    n = MultiByteToWideChar(number_, MB_ERR_INVALID_CHARS, bytes, length, w, 4);
  // A result longer than `capacity` is refused whole, so `out` is never partly filled.
  if (n <= 0 || n > capacity) return 0;
  for (int i = 0; i < n; i++) out[i] = static_cast<char16_t>(w[i]);
  return n;
}

}  // namespace plat
