// The output writers: naming of the output file, and the parser's event
// handlers for canonical XML, an exact copy and the meta-XML trace.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ferrow.h"
#include "output.h"
#include "report.h"
#include "position.h"
#include "values.h"

namespace {

// ---- writing

// Handlers gather their text in the context's block, which goes to the
// stream whole: one write per block instead of several per event.  A
// handler works on a cursor into the block.  Checked copies (of strings of
// any length) stop at the limit, where at least kSlack bytes of room are
// left even after their widest last step (kOvershoot), so that between two
// checked copies up to kSlack bytes of fixed text go in unchecked.
constexpr size_t kSlack = 256;
constexpr size_t kOvershoot = 128;
static_assert(kOutputBlock > 4 * (kSlack + kOvershoot), "the block holds several events");

// Hands bytes to the stream, keeping the error of the first failed write.
void write_out(WriterContext *ctx, const char *s, size_t n) {
  errno = 0;
  if (fwrite(s, 1, n, ctx->out) != n && !ctx->write_error) ctx->write_error = errno ? errno : EIO;
}

void drain(WriterContext *ctx) {
  if (ctx->used) write_out(ctx, ctx->block.get(), ctx->used);
  ctx->used = 0;
}

// Where checked copies stop and hand the block over.
constexpr size_t kLimit = kOutputBlock - kSlack - kOvershoot;
inline char *limit(WriterContext *ctx) { return ctx->block.get() + kLimit; }

// Whether a handler's cursor needs no draining.
inline bool has_room(const WriterContext *ctx) { return ctx->used <= kLimit; }

// A handler's cursor, at or before the limit.
inline char *begin(WriterContext *ctx) {
  if (!has_room(ctx)) drain(ctx);
  return ctx->block.get() + ctx->used;
}

inline void finish(WriterContext *ctx, char *d) { ctx->used = static_cast<size_t>(d - ctx->block.get()); }

// Hands over what the block holds; the cursor starts again at its start.
char *flush(WriterContext *ctx, char *d) {
  finish(ctx, d);
  drain(ctx);
  return ctx->block.get();
}

// A fixed text, its length known when compiled.
template <size_t N>
inline char *literal(char *d, const char (&s)[N]) {
  static_assert(N - 1 <= kSlack / 4, "fixed texts are short");
  memcpy(d, s, N - 1);
  return d + N - 1;
}

// Copies fixed sizes in single moves.
template <size_t N>
inline void move(char *d, const char *s) {
  char t[N];
  memcpy(t, s, N);
  memcpy(d, t, N);
}

// Pieces up to this long are copied without a call.
constexpr size_t kShortPiece = 64;

// Copies a piece of at most kOvershoot bytes, the short ones in a few
// overlapping moves.
inline char *copy_short(char *d, const char *s, size_t n) {
  if (n > kShortPiece) {
    memcpy(d, s, n);
  } else if (n >= 32) {
    move<16>(d, s);
    move<16>(d + 16, s + 16);
    move<16>(d + n - 32, s + n - 32);
    move<16>(d + n - 16, s + n - 16);
  } else if (n >= 16) {
    move<16>(d, s);
    move<16>(d + n - 16, s + n - 16);
  } else if (n >= 8) {
    move<8>(d, s);
    move<8>(d + n - 8, s + n - 8);
  } else if (n >= 4) {
    move<4>(d, s);
    move<4>(d + n - 4, s + n - 4);
  } else if (n > 0) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
  return d + n;
}

// Copies bytes of any length (a checked copy).
char *put_bytes(WriterContext *ctx, char *d, const char *s, size_t n) {
  char *lim = limit(ctx);
  if (d <= lim && n <= kOvershoot) return copy_short(d, s, n);
  if (d <= lim + kOvershoot && n <= static_cast<size_t>(lim + kOvershoot - d)) {
    memcpy(d, s, n);
    return d + n;
  }
  d = flush(ctx, d);
  if (n > kLimit) {
    write_out(ctx, s, n);
    return d;
  }
  memcpy(d, s, n);
  return d + n;
}

// A NUL-terminated string from the parser, copied as it is scanned: names
// are short, and the library does not give their lengths.
char *put_string(WriterContext *ctx, char *d, const char *s) {
  for (;;) {
    char *lim = limit(ctx);
    while (d < lim) {
      char c = *s++;
      if (!c) return d;
      *d++ = c;
    }
    d = flush(ctx, d);
  }
}

// Two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char *put_number(char *d, unsigned long long v) {
  unsigned n = 1;
  for (unsigned long long t = v; t >= 10; t /= 10) n++;
  char *e = d + n;
  while (v >= 100) {
    unsigned pair = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    *--e = kDigitPairs[pair + 1];
    *--e = kDigitPairs[pair];
  }
  if (v >= 10) {
    *--e = kDigitPairs[v * 2 + 1];
    *--e = kDigitPairs[v * 2];
  } else {
    *--e = static_cast<char>('0' + v);
  }
  return d + n;
}

inline char *put_signed(char *d, long long v) {
  if (v >= 0) return put_number(d, static_cast<unsigned long long>(v));
  *d++ = '-';
  return put_number(d, 0ULL - static_cast<unsigned long long>(v));
}

// What a byte is to the escaping writers.
enum ByteKind : unsigned char { PLAIN = 0, ESCAPED, END, SEPARATOR };

// The text of every byte in escaped output: the byte itself or its escape,
// each padded to 8 bytes so that it is copied in one move whatever it is.
// The kinds mark the ends of NUL-terminated strings.
struct Escapes {
  unsigned char kind[256] = {};
  char text[256][8] = {};
  unsigned char len[256] = {};
  constexpr Escapes() {
    for (int c = 0; c < 256; c++) {
      text[c][0] = static_cast<char>(c);
      len[c] = 1;
    }
    set('&', "&amp;");
    set('<', "&lt;");
    set('>', "&gt;");
    set('"', "&quot;");
    set('\t', "&#9;");
    set('\n', "&#10;");
    set('\r', "&#13;");
    kind[0] = END;
    kind[static_cast<unsigned char>(kNamespaceSeparator)] = SEPARATOR;
  }
  constexpr void set(unsigned char c, const char *t) {
    kind[c] = ESCAPED;
    unsigned char n = 0;
    for (; t[n]; n++) text[c][n] = t[n];
    len[c] = n;
  }
};
constexpr Escapes kEscapes;
constexpr size_t kEscapeWidth = sizeof kEscapes.text[0];

// Bytes through the table, with room for each at its widest.
inline char *escape_bytes(char *d, const char *s, const char *end) {
  for (; s < end; s++) {
    auto c = static_cast<unsigned char>(*s);
    memcpy(d, kEscapes.text[c], kEscapeWidth);
    d += kEscapes.len[c];
  }
  return d;
}

#if !defined(__SSE2__)
// Whether none of eight bytes needs an escape: nothing below a space, no
// & < > ".
inline bool plain_word(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  auto zero_in = [](uint64_t x) { return (x - ones) & ~x & highs; };
  return !(zero_in(w & (ones * 0xE0)) | zero_in(w ^ (ones * '&')) | zero_in(w ^ (ones * '<')) |
           zero_in(w ^ (ones * '>')) | zero_in(w ^ (ones * '"')));
}
#endif

// Pieces of text shorter than this fit the overshoot escaped.
constexpr size_t kShortText = 16;
static_assert((kShortText - 1) * 6 + kEscapeWidth <= kOvershoot, "a short piece is one step");

#if defined(__SSE2__)
// Which of sixteen bytes need an escape, one bit each.
inline unsigned special_mask(const char *s) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
  // below a space: the unsigned minimum with 0x1F is the byte itself
  __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  __m128i markup = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, markup)));
}

// How many of the bytes the mask covers come before the first to escape.
inline unsigned plain_run(unsigned mask, unsigned covered) {
  return mask ? static_cast<unsigned>(__builtin_ctz(mask)) : covered;
}
#endif

// Text with the markup characters and the white space that canonical form
// spells out escaped: the plain stretches are copied sixteen (or eight)
// bytes at a time.
[[gnu::noinline]] char *escape_long(WriterContext *ctx, char *d, const char *s, size_t len) {
  const char *end = s + len;
  for (;;) {
    char *lim = limit(ctx);
#if defined(__SSE2__)
    while (d < lim && end - s >= 16) {
      unsigned plain = plain_run(special_mask(s), 16);
      memcpy(d, s, 16);
      d += plain;
      s += plain;
      if (plain < 16) d = escape_bytes(d, s, s + 1), s++;
    }
    // the last few bytes: the sixteen that end the piece tell whether any
    // of them needs an escape
    if (d < lim && s < end && len >= 16) {
      auto rest = static_cast<unsigned>(end - s);
      unsigned plain = plain_run(special_mask(end - 16) >> (16 - rest), rest);
      d = copy_short(d, s, plain);
      s += plain;
    }
#else
    while (d < lim && end - s >= 8) {
      uint64_t w;
      memcpy(&w, s, 8);
      if (plain_word(w)) {
        memcpy(d, &w, 8);
        d += 8;
      } else {
        d = escape_bytes(d, s, s + 8);
      }
      s += 8;
    }
#endif
    while (d < lim && s < end) d = escape_bytes(d, s, s + 1), s++;
    if (s == end) return d;
    d = flush(ctx, d);
  }
}

// Most pieces are short (the parser hands over every line end apart): they
// go straight through the table (a checked copy either way).
inline char *escape_text(WriterContext *ctx, char *d, const char *s, size_t len) {
  if (len < kShortText && d <= limit(ctx)) return escape_bytes(d, s, s + len);
  return escape_long(ctx, d, s, len);
}

// A NUL-terminated string escaped, up to its end or, with `to_separator`,
// the namespace separator.
char *escape_until(WriterContext *ctx, char *d, const char *s, bool to_separator) {
  for (;;) {
    char *lim = limit(ctx);
    while (d < lim) {
      auto c = static_cast<unsigned char>(*s);
      unsigned char kind = kEscapes.kind[c];
      if (kind == END || (kind == SEPARATOR && to_separator)) return d;
      memcpy(d, kEscapes.text[c], kEscapeWidth);
      d += kEscapes.len[c];
      s++;
    }
    d = flush(ctx, d);
  }
}

inline char *escape_string(WriterContext *ctx, char *d, const char *s) { return escape_until(ctx, d, s, false); }

// ="value" with the value up to its end or the namespace separator.
inline char *escape_attribute(WriterContext *ctx, char *d, const char *value) {
  d = literal(d, "=\"");
  d = escape_until(ctx, d, value, true);
  *d++ = '"';
  return d;
}

// The cold paths write through these.
void put_text(WriterContext *ctx, const char *s) { finish(ctx, put_string(ctx, begin(ctx), s)); }
void put_char(WriterContext *ctx, char c) {
  char *d = begin(ctx);
  *d++ = c;
  finish(ctx, d);
}
template <size_t N>
void put_literal(WriterContext *ctx, const char (&s)[N]) {
  finish(ctx, literal(begin(ctx), s));
}

WriterContext *context_of(void *user) { return static_cast<WriterContext *>(user); }
WriterContext *context_of_parser(void *parser) {
  return static_cast<WriterContext *>(XML_GetUserData(static_cast<XML_Parser>(parser)));
}

// Copies the attribute pairs into the context's scratch array.
AttributePair *collect_attributes(WriterContext *ctx, const XML_Char **atts, size_t *count) {
  ctx->sorted.clear();
  for (size_t i = 0; atts[i]; i += 2) ctx->sorted.push_back({atts[i], atts[i + 1]});
  *count = ctx->sorted.size();
  return ctx->sorted.data();
}

// ---- canonical

// Byte order of names; most differ in their first byte.
bool name_less(const XML_Char *a, const XML_Char *b) {
  if (*a != *b) return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
  return strcmp(a, b) < 0;
}

// Sorts attributes (their names are distinct): a few, as most elements
// have, in place by insertion, often already in order.
template <class Less>
void sort_pairs(AttributePair *pairs, size_t n, Less less) {
  if (n > 16) {
    std::sort(pairs, pairs + n, less);
    return;
  }
  for (size_t i = 1; i < n; i++) {
    AttributePair p = pairs[i];
    size_t j = i;
    for (; j > 0 && less(p, pairs[j - 1]); j--) pairs[j] = pairs[j - 1];
    pairs[j] = p;
  }
}

inline char *put_attribute(WriterContext *ctx, char *d, const XML_Char *name, const XML_Char *value) {
  *d++ = ' ';
  d = put_string(ctx, d, name);
  return escape_attribute(ctx, d, value);
}

// Whether the attributes come in canonical order already, as in most
// documents: then they go as given.
inline bool in_order(const XML_Char **atts) {
  size_t i = 0;
  while (atts[i] && (!atts[i + 2] || name_less(atts[i], atts[i + 2]))) i += 2;
  return !atts[i];
}

[[gnu::noinline]] void start_tag_checked(WriterContext *ctx, const XML_Char *name, const XML_Char **atts) {
  char *d = begin(ctx);
  *d++ = '<';
  d = put_string(ctx, d, name);
  if (in_order(atts)) {
    for (size_t i = 0; atts[i]; i += 2) d = put_attribute(ctx, d, atts[i], atts[i + 1]);
  } else {
    size_t n = 0;
    AttributePair *pairs = collect_attributes(ctx, atts, &n);
    sort_pairs(pairs, n, [](const AttributePair &a, const AttributePair &b) { return name_less(a.name, b.name); });
    for (size_t i = 0; i < n; i++) d = put_attribute(ctx, d, pairs[i].name, pairs[i].value);
  }
  *d++ = '>';
  finish(ctx, d);
}

// The copies of a handler's first try, within a budget of kSlack bytes from
// where it started: none when the budget runs out, and the handler then
// starts again through the checked copies.
inline char *bounded_string(char *d, const char *stop, const char *s) {
  for (; *s; s++) {
    if (d >= stop) return nullptr;
    *d++ = *s;
  }
  return d;
}

// An attribute value escaped, up to its end or the namespace separator.
inline char *bounded_value(char *d, const char *stop, const char *s) {
  for (;; s++) {
    auto c = static_cast<unsigned char>(*s);
    if (kEscapes.kind[c] >= END) return d;
    if (d >= stop) return nullptr;
    memcpy(d, kEscapes.text[c], kEscapeWidth);
    d += kEscapes.len[c];
  }
}

// Tags that fit the room, the most, go without a call.
void XMLCALL canon_start_tag(void *user, const XML_Char *name, const XML_Char **atts) {
  WriterContext *ctx = context_of(user);
  if (has_room(ctx) && in_order(atts)) {
    char *d = ctx->block.get() + ctx->used;
    const char *stop = d + kSlack;
    *d++ = '<';
    d = bounded_string(d, stop, name);
    for (size_t i = 0; d && atts[i]; i += 2) {
      *d++ = ' ';
      d = bounded_string(d, stop, atts[i]);
      if (!d) break;
      d = literal(d, "=\"");
      d = bounded_value(d, stop, atts[i + 1]);
      if (d) *d++ = '"';
    }
    if (d) {
      *d++ = '>';
      finish(ctx, d);
      return;
    }
  }
  start_tag_checked(ctx, name, atts);
}

[[gnu::noinline]] void end_tag_checked(WriterContext *ctx, const XML_Char *name) {
  char *d = literal(begin(ctx), "</");
  d = put_string(ctx, d, name);
  *d++ = '>';
  finish(ctx, d);
}

void XMLCALL canon_end_tag(void *user, const XML_Char *name) {
  WriterContext *ctx = context_of(user);
  if (has_room(ctx)) {
    char *d = ctx->block.get() + ctx->used;
    const char *stop = d + kSlack;
    d = bounded_string(literal(d, "</"), stop, name);
    if (d) {
      *d++ = '>';
      finish(ctx, d);
      return;
    }
  }
  end_tag_checked(ctx, name);
}

const char *local_part(const XML_Char *name) {
  const char *sep = strchr(name, kNamespaceSeparator);
  return sep ? sep + 1 : nullptr;
}

void XMLCALL canon_start_tag_ns(void *user, const XML_Char *name, const XML_Char **atts) {
  WriterContext *ctx = context_of(user);
  char *d = begin(ctx);
  *d++ = '<';
  int prefix = 1;
  if (const char *local = local_part(name)) {
    d = literal(d, "n1:");
    d = put_string(ctx, d, local);
    d = literal(d, " xmlns:n1");
    d = escape_attribute(ctx, d, name);
    prefix = 2;
  } else {
    d = put_string(ctx, d, name);
  }
  size_t n = 0;
  AttributePair *pairs = collect_attributes(ctx, atts, &n);
  sort_pairs(pairs, n, [](const AttributePair &a, const AttributePair &b) {
    bool na = local_part(a.name) != nullptr, nb = local_part(b.name) != nullptr;
    if (na != nb) return !na;
    return name_less(a.name, b.name);
  });
  for (size_t i = 0; i < n; i++) {
    *d++ = ' ';
    if (const char *local = local_part(pairs[i].name)) {
      *d++ = 'n';
      d = put_number(d, static_cast<unsigned>(prefix));
      *d++ = ':';
      d = put_string(ctx, d, local);
      d = escape_attribute(ctx, d, pairs[i].value);
      d = literal(d, " xmlns:n");
      d = put_number(d, static_cast<unsigned>(prefix));
      d = escape_attribute(ctx, d, pairs[i].name);
      prefix++;
    } else {
      d = put_string(ctx, d, pairs[i].name);
      d = escape_attribute(ctx, d, pairs[i].value);
    }
  }
  *d++ = '>';
  finish(ctx, d);
}

void XMLCALL canon_end_tag_ns(void *user, const XML_Char *name) {
  WriterContext *ctx = context_of(user);
  char *d = literal(begin(ctx), "</");
  if (const char *local = local_part(name)) {
    d = literal(d, "n1:");
    d = put_string(ctx, d, local);
  } else {
    d = put_string(ctx, d, name);
  }
  *d++ = '>';
  finish(ctx, d);
}

[[gnu::noinline]] void escape_text_checked(WriterContext *ctx, const XML_Char *s, size_t len) {
  finish(ctx, escape_text(ctx, begin(ctx), s, len));
}

// Short pieces, the most, go without a call.
void XMLCALL canon_chars(void *user, const XML_Char *s, int len) {
  WriterContext *ctx = context_of(user);
  auto n = static_cast<size_t>(len);
  if (n < kShortText && has_room(ctx)) {
    finish(ctx, escape_bytes(ctx->block.get() + ctx->used, s, s + n));
    return;
  }
  escape_text_checked(ctx, s, n);
}

[[gnu::noinline]] void pi_checked(WriterContext *ctx, const XML_Char *target, const XML_Char *data) {
  char *d = literal(begin(ctx), "<?");
  d = put_string(ctx, d, target);
  *d++ = ' ';
  d = put_string(ctx, d, data);
  d = literal(d, "?>");
  finish(ctx, d);
}

void XMLCALL canon_pi(void *user, const XML_Char *target, const XML_Char *data) {
  WriterContext *ctx = context_of(user);
  if (has_room(ctx)) {
    char *d = ctx->block.get() + ctx->used;
    const char *stop = d + kSlack;
    d = bounded_string(literal(d, "<?"), stop, target);
    if (d) {
      *d++ = ' ';
      d = bounded_string(d, stop, data);
    }
    if (d) {
      finish(ctx, literal(d, "?>"));
      return;
    }
  }
  pi_checked(ctx, target, data);
}

// ---- notations (-N)

char *copy_or_none(const char *s, bool *failed) {
  if (!s) return nullptr;
  char *c = strdup(s);
  if (!c) *failed = true;
  return c;
}

void free_notation(NotationRecord *r) {
  free(r->name);
  free(r->system_id);
  free(r->public_id);
  free(r);
}

void XMLCALL remember_doctype(void *user, const XML_Char *name, const XML_Char *, const XML_Char *, int) {
  WriterContext *ctx = context_of(user);
  free(ctx->doctype_name);
  ctx->doctype_name = strdup(name);
}

void XMLCALL remember_notation(void *user, const XML_Char *name, const XML_Char *, const XML_Char *system_id,
                               const XML_Char *public_id) {
  WriterContext *ctx = context_of(user);
  auto *r = static_cast<NotationRecord *>(calloc(1, sizeof(NotationRecord)));
  bool failed = r == nullptr;
  if (r) {
    r->name = copy_or_none(name, &failed);
    r->system_id = copy_or_none(system_id, &failed);
    r->public_id = copy_or_none(public_id, &failed);
  }
  if (failed) {
    fputs("Unable to store NOTATION for output\n", stderr);
    if (r) free_notation(r);
    return;
  }
  r->next = ctx->notations;
  ctx->notations = r;
}

void write_quoted(WriterContext *ctx, const char *id) {
  char q = strchr(id, '\'') ? '"' : '\'';
  put_char(ctx, q);
  put_text(ctx, id);
  put_char(ctx, q);
}

void XMLCALL write_notations(void *user) {
  WriterContext *ctx = context_of(user);
  size_t count = 0;
  for (NotationRecord *r = ctx->notations; r; r = r->next) count++;
  if (count == 0) {
    forget_notations(ctx);
    return;
  }
  auto *list = static_cast<NotationRecord **>(malloc(count * sizeof(NotationRecord *)));
  if (!list) {
    fputs("Unable to sort notations", stderr);
    forget_notations(ctx);
    return;
  }
  size_t i = 0;
  for (NotationRecord *r = ctx->notations; r; r = r->next) list[i++] = r;
  std::sort(list, list + count,
            [](const NotationRecord *a, const NotationRecord *b) { return strcmp(a->name, b->name) < 0; });
  put_literal(ctx, "<!DOCTYPE ");
  put_text(ctx, ctx->doctype_name ? ctx->doctype_name : "");
  put_literal(ctx, " [\n");
  for (i = 0; i < count; i++) {
    put_literal(ctx, "<!NOTATION ");
    put_text(ctx, list[i]->name);
    if (list[i]->public_id) {
      put_literal(ctx, " PUBLIC ");
      write_quoted(ctx, list[i]->public_id);
      if (list[i]->system_id) {
        put_char(ctx, ' ');
        write_quoted(ctx, list[i]->system_id);
      }
    } else if (list[i]->system_id) {
      put_literal(ctx, " SYSTEM ");
      write_quoted(ctx, list[i]->system_id);
    }
    put_literal(ctx, ">\n");
  }
  put_literal(ctx, "]>\n");
  free(list);
  forget_notations(ctx);
}

// ---- copy

// With no other handler for them, every event's markup reaches the default
// handler as it stands in the document.
[[gnu::noinline]] void copy_checked(WriterContext *ctx, const XML_Char *s, size_t len) {
  finish(ctx, put_bytes(ctx, begin(ctx), s, len));
}

// Short pieces, the most, go without a call.
void XMLCALL copy_markup(void *user, const XML_Char *s, int len) {
  WriterContext *ctx = context_of(user);
  auto n = static_cast<size_t>(len);
  if (n <= kShortPiece && has_room(ctx)) {
    finish(ctx, copy_short(ctx->block.get() + ctx->used, s, n));
    return;
  }
  copy_checked(ctx, s, n);
}
// ---- meta

// The opening text, the value unescaped and the closing quote.
template <size_t N>
char *put_field(WriterContext *ctx, char *d, const char (&opening)[N], const char *value) {
  d = literal(d, opening);
  d = put_string(ctx, d, value);
  *d++ = '"';
  return d;
}

// The opening text, the value escaped and the closing quote.
template <size_t N>
char *put_escaped_field(WriterContext *ctx, char *d, const char (&opening)[N], const char *value) {
  d = literal(d, opening);
  d = escape_string(ctx, d, value);
  *d++ = '"';
  return d;
}

// The uri field of the parser's base, escaped once per parser.
char *put_uri(WriterContext *ctx, char *d, XML_Parser parser, const XML_Char *base) {
  if (ctx->uri_parser != parser || ctx->uri_base != base) {
    std::string &field = ctx->uri_field;
    field.assign(" uri=\"");
    for (const char *c = base; *c; c++) {
      auto b = static_cast<unsigned char>(*c);
      field.append(kEscapes.text[b], kEscapes.len[b]);
    }
    field.push_back('"');
    ctx->uri_parser = parser;
    ctx->uri_base = base;
  }
  return put_bytes(ctx, d, ctx->uri_field.data(), ctx->uri_field.size());
}

// The position fields of the event being reported.
char *trace_position(XML_Parser parser, WriterContext *ctx, char *d) {
  if (const XML_Char *base = XML_GetBase(parser)) d = put_uri(ctx, d, parser, base);
  d = literal(d, " byte=\"");
  d = put_signed(d, position_byte_index(parser));
  d = literal(d, "\" nbytes=\"");
  d = put_number(d, position_byte_count(parser));
  d = literal(d, "\" line=\"");
  d = put_number(d, position_line(parser));
  d = literal(d, "\" col=\"");
  d = put_number(d, position_column(parser));
  *d++ = '"';
  return d;
}

// Ends an event line with the position.
void end_event(XML_Parser parser, WriterContext *ctx, char *d) {
  d = trace_position(parser, ctx, d);
  finish(ctx, literal(d, "/>\n"));
}

// The parser (the handlers' argument in meta output) and its writer.
struct MetaEvent {
  XML_Parser parser;
  WriterContext *ctx;
  char *d;
};

MetaEvent meta_begin(void *user) {
  auto parser = static_cast<XML_Parser>(user);
  WriterContext *ctx = context_of_parser(parser);
  return {parser, ctx, begin(ctx)};
}

void XMLCALL meta_start_tag(void *user, const XML_Char *name, const XML_Char **atts) {
  auto [parser, ctx, d] = meta_begin(user);
  d = put_escaped_field(ctx, d, "<starttag name=\"", name);
  if (!atts[0]) {
    end_event(parser, ctx, d);
    return;
  }
  d = trace_position(parser, ctx, d);
  d = literal(d, ">\n");
  int specified = XML_GetSpecifiedAttributeCount(parser);
  int id_index = XML_GetIdAttributeIndex(parser);
  for (int i = 0; atts[i]; i += 2) {
    d = literal(d, "<attribute name=\"");
    d = escape_string(ctx, d, atts[i]);
    d = literal(d, "\" value=\"");
    d = escape_string(ctx, d, atts[i + 1]);
    if (i >= specified) d = literal(d, "\" defaulted=\"yes\"/>\n");
    else if (i == id_index) d = literal(d, "\" id=\"yes\"/>\n");
    else d = literal(d, "\"/>\n");
  }
  finish(ctx, literal(d, "</starttag>\n"));
}

void XMLCALL meta_end_tag(void *user, const XML_Char *name) {
  auto [parser, ctx, d] = meta_begin(user);
  end_event(parser, ctx, put_escaped_field(ctx, d, "<endtag name=\"", name));
}

void XMLCALL meta_pi(void *user, const XML_Char *target, const XML_Char *data) {
  auto [parser, ctx, d] = meta_begin(user);
  d = put_field(ctx, d, "<pi target=\"", target);
  end_event(parser, ctx, put_escaped_field(ctx, d, " data=\"", data));
}

void XMLCALL meta_comment(void *user, const XML_Char *data) {
  auto [parser, ctx, d] = meta_begin(user);
  end_event(parser, ctx, put_escaped_field(ctx, d, "<comment data=\"", data));
}

void XMLCALL meta_start_cdata(void *user) {
  auto [parser, ctx, d] = meta_begin(user);
  end_event(parser, ctx, literal(d, "<startcdata"));
}

void XMLCALL meta_end_cdata(void *user) {
  auto [parser, ctx, d] = meta_begin(user);
  end_event(parser, ctx, literal(d, "<endcdata"));
}

void XMLCALL meta_chars(void *user, const XML_Char *s, int len) {
  auto [parser, ctx, d] = meta_begin(user);
  d = literal(d, "<chars str=\"");
  d = escape_text(ctx, d, s, static_cast<size_t>(len));
  *d++ = '"';
  end_event(parser, ctx, d);
}

void XMLCALL meta_start_doctype(void *user, const XML_Char *name, const XML_Char *, const XML_Char *, int) {
  auto [parser, ctx, d] = meta_begin(user);
  end_event(parser, ctx, put_field(ctx, d, "<startdoctype name=\"", name));
}

void XMLCALL meta_end_doctype(void *user) {
  auto [parser, ctx, d] = meta_begin(user);
  end_event(parser, ctx, literal(d, "<enddoctype"));
}

void XMLCALL meta_notation(void *user, const XML_Char *name, const XML_Char *, const XML_Char *system_id,
                           const XML_Char *public_id) {
  auto [parser, ctx, d] = meta_begin(user);
  d = put_field(ctx, d, "<notation name=\"", name);
  if (public_id) d = put_field(ctx, d, " public=\"", public_id);
  if (system_id) d = put_escaped_field(ctx, d, " system=\"", system_id);
  end_event(parser, ctx, d);
}

void XMLCALL meta_entity(void *user, const XML_Char *name, int, const XML_Char *value, int value_length,
                         const XML_Char *, const XML_Char *system_id, const XML_Char *public_id,
                         const XML_Char *notation) {
  auto [parser, ctx, d] = meta_begin(user);
  d = put_field(ctx, d, "<entity name=\"", name);
  if (value) {
    d = trace_position(parser, ctx, d);
    *d++ = '>';
    d = escape_text(ctx, d, value, static_cast<size_t>(value_length));
    finish(ctx, literal(d, "</entity/>\n"));
    return;
  }
  if (public_id) d = put_field(ctx, d, " public=\"", public_id);
  d = put_escaped_field(ctx, d, " system=\"", system_id ? system_id : "");
  if (notation) d = put_field(ctx, d, " notation=\"", notation);
  end_event(parser, ctx, d);
}

void XMLCALL meta_start_ns(void *user, const XML_Char *prefix, const XML_Char *uri) {
  auto [parser, ctx, d] = meta_begin(user);
  d = literal(d, "<startns");
  if (prefix) d = put_field(ctx, d, " prefix=\"", prefix);
  if (uri) d = put_escaped_field(ctx, d, " ns=\"", uri);
  finish(ctx, literal(d, "/>\n"));
}

void XMLCALL meta_end_ns(void *user, const XML_Char *prefix) {
  auto [parser, ctx, d] = meta_begin(user);
  if (prefix) d = put_field(ctx, d, "<endns prefix=\"", prefix);
  else d = literal(d, "<endns");
  finish(ctx, literal(d, "/>\n"));
}

// ---- timing

void XMLCALL ignore_start(void *, const XML_Char *, const XML_Char **) {}
void XMLCALL ignore_end(void *, const XML_Char *) {}
void XMLCALL ignore_chars(void *, const XML_Char *, int) {}
void XMLCALL ignore_pi(void *, const XML_Char *, const XML_Char *) {}

}  // namespace

WriterContext::~WriterContext() { forget_notations(this); }

void finish_output(WriterContext *ctx, OutputType type) {
  if (type == OutputType::meta) put_literal(ctx, "</document>\n");
  drain(ctx);
}

void forget_notations(WriterContext *ctx) {
  while (NotationRecord *r = ctx->notations) {
    ctx->notations = r->next;
    free_notation(r);
  }
  free(ctx->doctype_name);
  ctx->doctype_name = nullptr;
}

/*
** The output path: the directory, a separator and the input's file name
** ("STDIN" for standard input).  Returns a heap string, or none.
*/
char *output_path(const char *dir, const char *word) {
  const char *file = "STDIN";
  char sep = '/';
  if (word) {
    file = word;
    for (const char *c = word; *c; c++)
      if (plat::isPathSeparator(*c)) {
        file = c + 1;
        sep = *c;
      }
  }
  size_t dl = strlen(dir), fl = strlen(file);
  if (dl > SIZE_MAX - fl - 2) return nullptr;
  auto *path = static_cast<char *>(malloc(dl + fl + 2));
  if (!path) return nullptr;
  memcpy(path, dir, dl);
  path[dl] = sep;
  memcpy(path + dl + 1, file, fl + 1);
  return path;
}

void install_output_handlers(XML_Parser parser, const Settings *s, WriterContext *ctx) {
  if (s->output_type != OutputType::timing && !ctx->block) {
    ctx->block.reset(new (std::nothrow) char[kOutputBlock]);
    if (!ctx->block) fatal(EXIT_INTERNAL, "Could not allocate memory: %s\n", strerror(ENOMEM));
  }
  switch (s->output_type) {
    case OutputType::canonical:
      if (s->namespaces) XML_SetElementHandler(parser, canon_start_tag_ns, canon_end_tag_ns);
      else XML_SetElementHandler(parser, canon_start_tag, canon_end_tag);
      XML_SetCharacterDataHandler(parser, canon_chars);
      XML_SetProcessingInstructionHandler(parser, canon_pi);
      if (s->notations) {
        XML_SetDoctypeDeclHandler(parser, remember_doctype, write_notations);
        XML_SetNotationDeclHandler(parser, remember_notation);
      }
      break;
    case OutputType::copy:
      XML_SetDefaultHandler(parser, copy_markup);
      break;
    case OutputType::meta:
      XML_UseParserAsHandlerArg(parser);
      XML_SetElementHandler(parser, meta_start_tag, meta_end_tag);
      XML_SetProcessingInstructionHandler(parser, meta_pi);
      XML_SetCommentHandler(parser, meta_comment);
      XML_SetCdataSectionHandler(parser, meta_start_cdata, meta_end_cdata);
      XML_SetCharacterDataHandler(parser, meta_chars);
      XML_SetDoctypeDeclHandler(parser, meta_start_doctype, meta_end_doctype);
      XML_SetEntityDeclHandler(parser, meta_entity);
      XML_SetNotationDeclHandler(parser, meta_notation);
      XML_SetNamespaceDeclHandler(parser, meta_start_ns, meta_end_ns);
      put_literal(ctx, "<document>\n");
      break;
    case OutputType::timing:
      install_ignore_handlers(parser);
      break;
  }
}

void install_ignore_handlers(XML_Parser parser) {
  XML_SetElementHandler(parser, ignore_start, ignore_end);
  XML_SetCharacterDataHandler(parser, ignore_chars);
  XML_SetProcessingInstructionHandler(parser, ignore_pi);
}
