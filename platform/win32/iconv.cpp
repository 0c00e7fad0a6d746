// iconv over the Windows code pages, for libxml2's encoding support: the
// toolchain has no iconv, and the system's code pages cover the encodings
// that iconv offers on POSIX systems.  One side of every conversion is UTF-8.
#include "iconv/iconv.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

struct NamedPage {
  const char *name;
  unsigned page;
};

// Names that are not "windows-N", "cpN", "ibmN" or "iso-8859-N".  Compared
// without case, hyphens and underscores.
constexpr NamedPage kNames[] = {
    {"shiftjis", 932},   {"sjis", 932},       {"mskanji", 932},    {"csshiftjis", 932}, {"windows31j", 932},
    {"ms932", 932},      {"eucjp", 20932},    {"euckr", 51949},    {"ksc56011987", 949}, {"uhc", 949},
    {"gb2312", 936},     {"euccn", 936},      {"gbk", 936},        {"gb18030", 54936},  {"big5", 950},
    {"koi8r", 20866},    {"koi8u", 21866},    {"usascii", 20127},  {"ascii", 20127},    {"ansix3.41968", 20127},
    {"macintosh", 10000}, {"mac", 10000},     {"macroman", 10000}, {"tis620", 874},     {"utf8", 65001},
};

// Lower case without hyphens and underscores, or false when too long.
bool squeeze(const char *in, char *out, size_t cap) {
  size_t n = 0;
  for (; *in; in++) {
    if (*in == '-' || *in == '_') continue;
    if (n + 1 >= cap) return false;
    out[n++] = static_cast<char>(tolower(static_cast<unsigned char>(*in)));
  }
  out[n] = 0;
  return true;
}

// The number after a prefix, when the rest is all digits.
unsigned numberAfter(const char *name, const char *prefix) {
  size_t k = strlen(prefix);
  if (strncmp(name, prefix, k) != 0 || !name[k]) return 0;
  unsigned v = 0;
  for (const char *p = name + k; *p; p++) {
    if (!isdigit(static_cast<unsigned char>(*p)) || v > 100000) return 0;
    v = v * 10 + static_cast<unsigned>(*p - '0');
  }
  return v;
}

// The code page an iconv name stands for, or 0.
unsigned pageOf(const char *name) {
  char s[48];
  if (!squeeze(name, s, sizeof s)) return 0;
  for (const NamedPage &n : kNames)
    if (strcmp(s, n.name) == 0) return n.page;
  if (unsigned v = numberAfter(s, "iso8859")) {
    if (v == 11) return 874;
    return v >= 1 && v <= 16 && v != 12 ? 28590 + v : 0;
  }
  for (const char *prefix : {"windows", "cp", "ibm", "ms"})
    if (unsigned v = numberAfter(s, prefix)) return v;
  return 0;
}

struct Converter {
  unsigned page = 0;
  bool decode = true;       // page to UTF-8, else UTF-8 to page
  int maxChar = 1;
  bool lead[256] = {};
  wchar_t single[256] = {};  // one-byte characters of the page, 0xFFFF when invalid
};

// Code pages that refuse the best-fit and default-character arguments.
bool plainFlagsOnly(unsigned page) { return page == 65001 || page == 54936 || (page >= 50220 && page <= 57011); }

int toWide(unsigned page, const char *in, int n, wchar_t *w) {
  return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in, n, w, 2);
}

bool open(Converter *c, unsigned page, bool decode) {
  CPINFO ci;
  if (!IsValidCodePage(page) || !GetCPInfo(page, &ci)) return false;
  c->page = page;
  c->decode = decode;
  c->maxChar = static_cast<int>(ci.MaxCharSize);
  for (int i = 0; i < 12 && (ci.LeadByte[i] || ci.LeadByte[i + 1]); i += 2)
    for (int b = ci.LeadByte[i]; b <= ci.LeadByte[i + 1]; b++) c->lead[b] = true;
  for (int b = 0; b < 256; b++) {
    char ch = static_cast<char>(b);
    wchar_t w[2];
    c->single[b] = (!c->lead[b] && toWide(page, &ch, 1, w) == 1) ? w[0] : 0xFFFF;
  }
  return true;
}

int fail(int e) {
  errno = e;
  return -1;
}

// Writes one code point as UTF-8; -1 with E2BIG when it does not fit.
int putUtf8(unsigned cp, char **out, size_t *left) {
  char b[4];
  int n;
  if (cp < 0x80) {
    b[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    b[0] = static_cast<char>(0xC0 | cp >> 6);
    b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = static_cast<char>(0xE0 | cp >> 12);
    b[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    b[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | cp >> 18);
    b[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    b[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    b[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  if (*left < static_cast<size_t>(n)) return fail(E2BIG);
  memcpy(*out, b, static_cast<size_t>(n));
  *out += n;
  *left -= static_cast<size_t>(n);
  return 0;
}

// Reads one UTF-8 character: its length, 0 when incomplete, -1 when invalid.
int getUtf8(const unsigned char *p, size_t n, unsigned *cp) {
  unsigned c = p[0];
  int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : -1;
  if (len < 0 || (len == 2 && c < 0xC2)) return -1;
  unsigned v = len == 1 ? c : c & (0x7F >> len);
  for (int i = 1; i < len; i++) {
    if (static_cast<size_t>(i) >= n) return 0;
    if ((p[i] & 0xC0) != 0x80) return -1;
    v = v << 6 | (p[i] & 0x3F);
  }
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return -1;
  *cp = v;
  return len;
}

// One character of the code page to UTF-8.  Returns 0, or -1 with errno.
int decodeOne(const Converter *c, const unsigned char **in, size_t *inLeft, char **out, size_t *outLeft) {
  const unsigned char *p = *in;
  wchar_t w[2];
  int units = 0, used = 0;
  if (c->single[p[0]] != 0xFFFF) {
    w[0] = c->single[p[0]];
    units = used = 1;
  } else if (c->maxChar == 1 || (c->maxChar == 2 && !c->lead[p[0]])) {
    return fail(EILSEQ);
  } else {
    int longest = c->maxChar < 4 ? c->maxChar : 4;
    for (int n = 2; n <= longest && units == 0; n++) {
      if (static_cast<size_t>(n) > *inLeft) return fail(EINVAL);
      units = toWide(c->page, reinterpret_cast<const char *>(p), n, w);
      used = n;
    }
    if (units <= 0) return fail(EILSEQ);
  }
  unsigned cp = w[0];
  if (units == 2 && w[0] >= 0xD800 && w[0] < 0xDC00) cp = 0x10000 + ((w[0] - 0xD800u) << 10) + (w[1] - 0xDC00u);
  if (putUtf8(cp, out, outLeft) != 0) return -1;
  *in += used;
  *inLeft -= static_cast<size_t>(used);
  return 0;
}

// One UTF-8 character to the code page; EILSEQ when the page lacks it.
int encodeOne(const Converter *c, const unsigned char **in, size_t *inLeft, char **out, size_t *outLeft) {
  unsigned cp = 0;
  int len = getUtf8(*in, *inLeft, &cp);
  if (len == 0) return fail(EINVAL);
  if (len < 0) return fail(EILSEQ);
  wchar_t w[2];
  int units = 1;
  if (cp >= 0x10000) {
    w[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
    w[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    units = 2;
  } else {
    w[0] = static_cast<wchar_t>(cp);
  }
  char b[8];
  BOOL defaulted = FALSE;
  bool plain = plainFlagsOnly(c->page);
  int n = WideCharToMultiByte(c->page, plain ? 0 : WC_NO_BEST_FIT_CHARS, w, units, b, sizeof b, nullptr,
                              plain ? nullptr : &defaulted);
  if (n <= 0 || defaulted) return fail(EILSEQ);
  if (*outLeft < static_cast<size_t>(n)) return fail(E2BIG);
  memcpy(*out, b, static_cast<size_t>(n));
  *out += n;
  *outLeft -= static_cast<size_t>(n);
  *in += len;
  *inLeft -= static_cast<size_t>(len);
  return 0;
}

}  // namespace

extern "C" iconv_t iconv_open(const char *tocode, const char *fromcode) {
  bool decode = pageOf(tocode) == 65001;
  unsigned page = pageOf(decode ? fromcode : tocode);
  if (page == 0 || (!decode && pageOf(fromcode) != 65001)) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  Converter *c = new (std::nothrow) Converter;
  if (!c) {
    errno = ENOMEM;
    return reinterpret_cast<iconv_t>(-1);
  }
  if (!open(c, page, decode)) {
    delete c;
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  return c;
}

extern "C" size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft) {
  const Converter *c = static_cast<const Converter *>(cd);
  // no shift state to reset or flush
  if (!inbuf || !*inbuf) return 0;
  const unsigned char *in = reinterpret_cast<const unsigned char *>(*inbuf);
  int r = 0;
  while (*inbytesleft > 0 && r == 0)
    r = c->decode ? decodeOne(c, &in, inbytesleft, outbuf, outbytesleft)
                  : encodeOne(c, &in, inbytesleft, outbuf, outbytesleft);
  *inbuf = reinterpret_cast<char *>(const_cast<unsigned char *>(in));
  return r == 0 ? 0 : static_cast<size_t>(-1);
}

extern "C" int iconv_close(iconv_t cd) {
  delete static_cast<Converter *>(cd);
  return 0;
}
