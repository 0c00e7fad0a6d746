// Code pages through iconv: Windows code-page numbers are mapped to the C
// library's converter names, and the information that Windows keeps per code
// page (longest character, lead bytes) is found by probing the converter.
#include "codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace plat {

namespace {

struct NamedPage {
  unsigned number;
  const char *name;
};

// Code pages whose converter is not called "CP<number>".
constexpr NamedPage kNamedPages[] = {
    {874, "WINDOWS-874"},   {932, "WINDOWS-31J"},  {936, "WINDOWS-936"},
    {10000, "MACINTOSH"},   {20127, "ASCII"},      {20866, "KOI8-R"},
    {20932, "EUC-JP"},      {21866, "KOI8-U"},     {51932, "EUC-JP"},
    {51949, "EUC-KR"},      {54936, "GB18030"},    {65001, "UTF-8"},
};

iconv_t asIconv(void *h) { return static_cast<iconv_t>(h); }

// Outcome of converting a short byte sequence.
enum class Probe { complete, incomplete, invalid };

// Converts bytes to UTF-16LE code units.
Probe convert(void *h, const char *bytes, int length, char16_t *out, int capacity, int *units) {
  iconv_t cd = asIconv(h);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[4];
  for (int i = 0; i < length && i < 4; i++) in[i] = bytes[i];
  char raw[16];
  char *ip = in, *op = raw;
  size_t il = static_cast<size_t>(length), ol = sizeof raw;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  if (r == static_cast<size_t>(-1)) return errno == EINVAL ? Probe::incomplete : Probe::invalid;
  // a stateful converter may hold back output until it is flushed
  iconv(cd, nullptr, nullptr, &op, &ol);
  int n = static_cast<int>((op - raw) / 2);
  if (n > capacity) return Probe::invalid;
  for (int i = 0; i < n; i++) {
    unsigned lo = static_cast<unsigned char>(raw[2 * i]);
    unsigned hi = static_cast<unsigned char>(raw[2 * i + 1]);
    out[i] = static_cast<char16_t>(lo | hi << 8);
  }
  *units = n;
  return Probe::complete;
}

}  // namespace

CodePage::~CodePage() {
  if (handle_) iconv_close(asIconv(handle_));
}

int CodePage::open(unsigned number) {
  if (handle_) {
    iconv_close(asIconv(handle_));
    handle_ = nullptr;
  }
  char name[24];
  snprintf(name, sizeof name, "CP%u", number);
  for (const NamedPage &p : kNamedPages)
    if (p.number == number) snprintf(name, sizeof name, "%s", p.name);
  if (number >= 28591 && number <= 28606) snprintf(name, sizeof name, "ISO-8859-%u", number - 28590);
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  handle_ = cd;
  number_ = number;
  return 0;
}

int CodePage::info(CodePageInfo *out) const {
  *out = CodePageInfo{};
  if (!handle_) return -1;
  bool lead[256] = {};
  char16_t units[4];
  int n = 0;
  out->maxCharSize = 1;
  for (int b = 0; b < 256; b++) {
    char c = static_cast<char>(b);
    if (convert(handle_, &c, 1, units, 4, &n) == Probe::incomplete) {
      lead[b] = true;
      out->maxCharSize = 2;
    }
  }
  // A lead byte with a second byte that still leaves the sequence open
  // belongs to a code page of longer characters.
  for (int b = 0; b < 256 && out->maxCharSize == 2; b++) {
    if (!lead[b]) continue;
    for (int t = 0; t < 256; t++) {
      char two[2] = {static_cast<char>(b), static_cast<char>(t)};
      if (convert(handle_, two, 2, units, 4, &n) == Probe::incomplete) {
        out->maxCharSize = 3;
        break;
      }
    }
  }
  int pairs = 0;
  for (int b = 0; b < 256; b++) {
    if (!lead[b]) continue;
    int last = b;
    while (last + 1 < 256 && lead[last + 1]) last++;
    if (pairs == 6) return -1;
    out->leadBytes[2 * pairs] = static_cast<unsigned char>(b);
    out->leadBytes[2 * pairs + 1] = static_cast<unsigned char>(last);
    pairs++;
    b = last;
  }
  return 0;
}

int CodePage::toUtf16(const char *bytes, int length, char16_t *out, int capacity) const {
  if (!handle_ || length < 1 || length > 2) return 0;
  int n = 0;
  if (convert(handle_, bytes, length, out, capacity, &n) != Probe::complete) return 0;
  return n;
}

}  // namespace plat
