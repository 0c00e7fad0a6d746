// The output writers: naming of the output file, and the parser's event
// handlers for canonical XML, an exact copy and the meta-XML trace.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ferrow.h"
#include "output.h"
#include "report.h"
#include "position.h"
#include "values.h"

namespace {

// ---- writing

// Handlers gather their text in the context's block, which goes to the
// stream whole: one write per block instead of several per event.

// Hands bytes to the stream, keeping the error of the first failed write.
void write_out(WriterContext *ctx, const char *s, size_t n) {
  errno = 0;
  if (fwrite(s, 1, n, ctx->out) != n && !ctx->write_error) ctx->write_error = errno ? errno : EIO;
}

void drain(WriterContext *ctx) {
  if (ctx->used) write_out(ctx, ctx->block.get(), ctx->used);
  ctx->used = 0;
}

void put_bytes(WriterContext *ctx, const char *s, size_t n) {
  if (n > kOutputBlock - ctx->used) {
    drain(ctx);
    if (n >= kOutputBlock) {
      write_out(ctx, s, n);
      return;
    }
  }
  memcpy(ctx->block.get() + ctx->used, s, n);
  ctx->used += n;
}

// A fixed text, its length known when compiled.
template <size_t N>
void put_literal(WriterContext *ctx, const char (&s)[N]) {
  put_bytes(ctx, s, N - 1);
}

// A string from the parser, copied as it is scanned: names are short, and
// the library does not give their lengths.
void put_text(WriterContext *ctx, const char *s) {
  for (;;) {
    char *d = ctx->block.get() + ctx->used, *end = ctx->block.get() + kOutputBlock;
    while (d < end && *s) *d++ = *s++;
    ctx->used = static_cast<size_t>(d - ctx->block.get());
    if (!*s) return;
    drain(ctx);
  }
}

void put_char(WriterContext *ctx, char c) {
  if (ctx->used == kOutputBlock) drain(ctx);
  ctx->block[ctx->used++] = c;
}

void put_number(WriterContext *ctx, unsigned long long v) {
  char digits[24];
  char *d = digits + sizeof digits;
  do {
    *--d = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  put_bytes(ctx, d, static_cast<size_t>(digits + sizeof digits - d));
}

void put_signed(WriterContext *ctx, long long v) {
  if (v < 0) {
    put_char(ctx, '-');
    put_number(ctx, 0ULL - static_cast<unsigned long long>(v));
  } else {
    put_number(ctx, static_cast<unsigned long long>(v));
  }
}

// What a byte is to the escaping writers.
enum ByteKind : unsigned char { PLAIN = 0, ESCAPED, END, SEPARATOR };

// The escapes of character data by byte, each padded to 8 bytes so that it
// is copied in one move; the kinds mark the ends of NUL-terminated strings.
struct Escapes {
  unsigned char kind[256] = {};
  char text[256][8] = {};
  unsigned char len[256] = {};
  constexpr Escapes() {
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

// How many more bytes fit in the block even if every one were escaped;
// drains the block first when none would.
size_t escape_room(WriterContext *ctx) {
  if (kOutputBlock - ctx->used < sizeof kEscapes.text[0]) drain(ctx);
  return (kOutputBlock - ctx->used) / sizeof kEscapes.text[0];
}

// Writes text with the markup characters and the white space that canonical
// form spells out escaped.  Pieces are short (the parser hands over every
// line end apart), so bytes go one by one through the table, in stretches
// that fit the block whatever they hold.
void escape_text(WriterContext *ctx, const XML_Char *s, size_t len) {
  const char *end = s + len;
  while (s < end) {
    size_t room = escape_room(ctx);
    const char *stop = static_cast<size_t>(end - s) > room ? s + room : end;
    char *d = ctx->block.get() + ctx->used;
    while (s < stop) {
      // eight plain bytes at a time: nothing below a space, no & < > "
      uint64_t w;
      if (stop - s >= 8) {
        memcpy(&w, s, 8);
        constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        auto zero_in = [](uint64_t x) { return (x - ones) & ~x & highs; };
        if (!(zero_in(w & (ones * 0xE0)) | zero_in(w ^ (ones * '&')) | zero_in(w ^ (ones * '<')) |
              zero_in(w ^ (ones * '>')) | zero_in(w ^ (ones * '"')))) {
          memcpy(d, &w, 8);
          d += 8;
          s += 8;
          continue;
        }
      }
      auto c = static_cast<unsigned char>(*s++);
      if (kEscapes.kind[c] != ESCAPED) {
        *d++ = static_cast<char>(c);
      } else {
        memcpy(d, kEscapes.text[c], sizeof kEscapes.text[c]);
        d += kEscapes.len[c];
      }
    }
    ctx->used = static_cast<size_t>(d - ctx->block.get());
  }
}

// Writes a NUL-terminated string escaped, up to its end or, with
// `to_separator`, the namespace separator.
void escape_until(WriterContext *ctx, const XML_Char *s, bool to_separator) {
  for (;;) {
    size_t room = escape_room(ctx);
    char *d = ctx->block.get() + ctx->used;
    for (size_t i = 0; i < room; i++, s++) {
      auto c = static_cast<unsigned char>(*s);
      unsigned char kind = kEscapes.kind[c];
      if (kind == ESCAPED) {
        memcpy(d, kEscapes.text[c], sizeof kEscapes.text[c]);
        d += kEscapes.len[c];
      } else if (kind == PLAIN || (kind == SEPARATOR && !to_separator)) {
        *d++ = static_cast<char>(c);
      } else {
        ctx->used = static_cast<size_t>(d - ctx->block.get());
        return;
      }
    }
    ctx->used = static_cast<size_t>(d - ctx->block.get());
  }
}

void escape_string(WriterContext *ctx, const XML_Char *s) { escape_until(ctx, s, false); }

// Writes ="value" with the value up to its end or the namespace separator.
void escape_attribute(WriterContext *ctx, const XML_Char *value) {
  put_literal(ctx, "=\"");
  escape_until(ctx, value, true);
  put_char(ctx, '"');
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

void put_attribute(WriterContext *ctx, const XML_Char *name, const XML_Char *value) {
  put_char(ctx, ' ');
  put_text(ctx, name);
  escape_attribute(ctx, value);
}

void XMLCALL canon_start_tag(void *user, const XML_Char *name, const XML_Char **atts) {
  WriterContext *ctx = context_of(user);
  put_char(ctx, '<');
  put_text(ctx, name);
  // most documents write attributes in order already: then they go as given
  size_t i = 0;
  while (atts[i] && (!atts[i + 2] || name_less(atts[i], atts[i + 2]))) i += 2;
  if (!atts[i]) {
    for (i = 0; atts[i]; i += 2) put_attribute(ctx, atts[i], atts[i + 1]);
  } else {
    size_t n = 0;
    AttributePair *pairs = collect_attributes(ctx, atts, &n);
    sort_pairs(pairs, n, [](const AttributePair &a, const AttributePair &b) { return name_less(a.name, b.name); });
    for (i = 0; i < n; i++) put_attribute(ctx, pairs[i].name, pairs[i].value);
  }
  put_char(ctx, '>');
}

void XMLCALL canon_end_tag(void *user, const XML_Char *name) {
  WriterContext *ctx = context_of(user);
  put_literal(ctx, "</");
  put_text(ctx, name);
  put_char(ctx, '>');
}

const char *local_part(const XML_Char *name) {
  const char *sep = strchr(name, kNamespaceSeparator);
  return sep ? sep + 1 : nullptr;
}

void XMLCALL canon_start_tag_ns(void *user, const XML_Char *name, const XML_Char **atts) {
  WriterContext *ctx = context_of(user);
  put_char(ctx, '<');
  int prefix = 1;
  if (const char *local = local_part(name)) {
    put_literal(ctx, "n1:");
    put_text(ctx, local);
    put_literal(ctx, " xmlns:n1");
    escape_attribute(ctx, name);
    prefix = 2;
  } else {
    put_text(ctx, name);
  }
  size_t n = 0;
  AttributePair *pairs = collect_attributes(ctx, atts, &n);
  sort_pairs(pairs, n, [](const AttributePair &a, const AttributePair &b) {
    bool na = local_part(a.name) != nullptr, nb = local_part(b.name) != nullptr;
    if (na != nb) return !na;
    return name_less(a.name, b.name);
  });
  for (size_t i = 0; i < n; i++) {
    put_char(ctx, ' ');
    if (const char *local = local_part(pairs[i].name)) {
      put_char(ctx, 'n');
      put_number(ctx, static_cast<unsigned>(prefix));
      put_char(ctx, ':');
      put_text(ctx, local);
      escape_attribute(ctx, pairs[i].value);
      put_literal(ctx, " xmlns:n");
      put_number(ctx, static_cast<unsigned>(prefix));
      escape_attribute(ctx, pairs[i].name);
      prefix++;
    } else {
      put_text(ctx, pairs[i].name);
      escape_attribute(ctx, pairs[i].value);
    }
  }
  put_char(ctx, '>');
}

void XMLCALL canon_end_tag_ns(void *user, const XML_Char *name) {
  WriterContext *ctx = context_of(user);
  put_literal(ctx, "</");
  if (const char *local = local_part(name)) {
    put_literal(ctx, "n1:");
    put_text(ctx, local);
  } else {
    put_text(ctx, name);
  }
  put_char(ctx, '>');
}

void XMLCALL canon_chars(void *user, const XML_Char *s, int len) {
  escape_text(context_of(user), s, static_cast<size_t>(len));
}

void XMLCALL canon_pi(void *user, const XML_Char *target, const XML_Char *data) {
  WriterContext *ctx = context_of(user);
  put_literal(ctx, "<?");
  put_text(ctx, target);
  put_char(ctx, ' ');
  put_text(ctx, data);
  put_literal(ctx, "?>");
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
void XMLCALL copy_markup(void *user, const XML_Char *s, int len) {
  put_bytes(context_of(user), s, static_cast<size_t>(len));
}
// ---- meta

// Writes the opening text, the value unescaped and the closing quote.
void put_field(WriterContext *ctx, const char *opening, const char *value) {
  put_text(ctx, opening);
  put_text(ctx, value);
  put_char(ctx, '"');
}

// The uri field of the parser's base, escaped once per parser.
void put_uri(WriterContext *ctx, XML_Parser parser, const XML_Char *base) {
  if (ctx->uri_parser != parser || ctx->uri_base != base) {
    std::string &field = ctx->uri_field;
    field.assign(" uri=\"");
    for (const char *c = base; *c; c++) {
      auto b = static_cast<unsigned char>(*c);
      if (kEscapes.kind[b] == ESCAPED) field.append(kEscapes.text[b], kEscapes.len[b]);
      else field.push_back(*c);
    }
    field.push_back('"');
    ctx->uri_parser = parser;
    ctx->uri_base = base;
  }
  put_bytes(ctx, ctx->uri_field.data(), ctx->uri_field.size());
}

void trace_position(void *user) {
  auto parser = static_cast<XML_Parser>(user);
  WriterContext *ctx = context_of_parser(parser);
  if (const XML_Char *base = XML_GetBase(parser)) put_uri(ctx, parser, base);
  put_literal(ctx, " byte=\"");
  put_signed(ctx, position_byte_index(parser));
  put_literal(ctx, "\" nbytes=\"");
  put_number(ctx, position_byte_count(parser));
  put_literal(ctx, "\" line=\"");
  put_number(ctx, position_line(parser));
  put_literal(ctx, "\" col=\"");
  put_number(ctx, position_column(parser));
  put_char(ctx, '"');
}

// Ends an event line with the position.
void end_event(void *user, WriterContext *ctx) {
  trace_position(user);
  put_literal(ctx, "/>\n");
}

void XMLCALL meta_start_tag(void *user, const XML_Char *name, const XML_Char **atts) {
  auto parser = static_cast<XML_Parser>(user);
  WriterContext *ctx = context_of_parser(parser);
  put_literal(ctx, "<starttag name=\"");
  escape_string(ctx, name);
  put_char(ctx, '"');
  if (!atts[0]) {
    end_event(user, ctx);
    return;
  }
  trace_position(user);
  put_literal(ctx, ">\n");
  int specified = XML_GetSpecifiedAttributeCount(parser);
  int id_index = XML_GetIdAttributeIndex(parser);
  for (int i = 0; atts[i]; i += 2) {
    put_literal(ctx, "<attribute name=\"");
    escape_string(ctx, atts[i]);
    put_literal(ctx, "\" value=\"");
    escape_string(ctx, atts[i + 1]);
    if (i >= specified) put_literal(ctx, "\" defaulted=\"yes\"/>\n");
    else if (i == id_index) put_literal(ctx, "\" id=\"yes\"/>\n");
    else put_literal(ctx, "\"/>\n");
  }
  put_literal(ctx, "</starttag>\n");
}

void XMLCALL meta_end_tag(void *user, const XML_Char *name) {
  WriterContext *ctx = context_of_parser(user);
  put_literal(ctx, "<endtag name=\"");
  escape_string(ctx, name);
  put_char(ctx, '"');
  end_event(user, ctx);
}

void XMLCALL meta_pi(void *user, const XML_Char *target, const XML_Char *data) {
  WriterContext *ctx = context_of_parser(user);
  put_field(ctx, "<pi target=\"", target);
  put_literal(ctx, " data=\"");
  escape_string(ctx, data);
  put_char(ctx, '"');
  end_event(user, ctx);
}

void XMLCALL meta_comment(void *user, const XML_Char *data) {
  WriterContext *ctx = context_of_parser(user);
  put_literal(ctx, "<comment data=\"");
  escape_string(ctx, data);
  put_char(ctx, '"');
  end_event(user, ctx);
}

void XMLCALL meta_start_cdata(void *user) {
  WriterContext *ctx = context_of_parser(user);
  put_literal(ctx, "<startcdata");
  end_event(user, ctx);
}

void XMLCALL meta_end_cdata(void *user) {
  WriterContext *ctx = context_of_parser(user);
  put_literal(ctx, "<endcdata");
  end_event(user, ctx);
}

void XMLCALL meta_chars(void *user, const XML_Char *s, int len) {
  WriterContext *ctx = context_of_parser(user);
  put_literal(ctx, "<chars str=\"");
  escape_text(ctx, s, static_cast<size_t>(len));
  put_char(ctx, '"');
  end_event(user, ctx);
}

void XMLCALL meta_start_doctype(void *user, const XML_Char *name, const XML_Char *, const XML_Char *, int) {
  WriterContext *ctx = context_of_parser(user);
  put_field(ctx, "<startdoctype name=\"", name);
  end_event(user, ctx);
}

void XMLCALL meta_end_doctype(void *user) {
  WriterContext *ctx = context_of_parser(user);
  put_literal(ctx, "<enddoctype");
  end_event(user, ctx);
}

void XMLCALL meta_notation(void *user, const XML_Char *name, const XML_Char *, const XML_Char *system_id,
                           const XML_Char *public_id) {
  WriterContext *ctx = context_of_parser(user);
  put_field(ctx, "<notation name=\"", name);
  if (public_id) put_field(ctx, " public=\"", public_id);
  if (system_id) {
    put_literal(ctx, " system=\"");
    escape_string(ctx, system_id);
    put_char(ctx, '"');
  }
  end_event(user, ctx);
}

void XMLCALL meta_entity(void *user, const XML_Char *name, int, const XML_Char *value, int value_length,
                         const XML_Char *, const XML_Char *system_id, const XML_Char *public_id,
                         const XML_Char *notation) {
  WriterContext *ctx = context_of_parser(user);
  put_field(ctx, "<entity name=\"", name);
  if (value) {
    trace_position(user);
    put_char(ctx, '>');
    escape_text(ctx, value, static_cast<size_t>(value_length));
    put_literal(ctx, "</entity/>\n");
    return;
  }
  if (public_id) put_field(ctx, " public=\"", public_id);
  put_literal(ctx, " system=\"");
  if (system_id) escape_string(ctx, system_id);
  put_char(ctx, '"');
  if (notation) put_field(ctx, " notation=\"", notation);
  end_event(user, ctx);
}

void XMLCALL meta_start_ns(void *user, const XML_Char *prefix, const XML_Char *uri) {
  WriterContext *ctx = context_of_parser(user);
  put_literal(ctx, "<startns");
  if (prefix) put_field(ctx, " prefix=\"", prefix);
  if (uri) {
    put_literal(ctx, " ns=\"");
    escape_string(ctx, uri);
    put_literal(ctx, "\"/>\n");
  } else {
    put_literal(ctx, "/>\n");
  }
}

void XMLCALL meta_end_ns(void *user, const XML_Char *prefix) {
  WriterContext *ctx = context_of_parser(user);
  if (prefix) {
    put_field(ctx, "<endns prefix=\"", prefix);
    put_literal(ctx, "/>\n");
  } else {
    put_literal(ctx, "<endns/>\n");
  }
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
