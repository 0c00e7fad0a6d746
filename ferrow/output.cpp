// The output writers: naming of the output file, and the parser's event
// handlers for canonical XML, an exact copy and the meta-XML trace.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ferrow.h"
#include "output.h"
#include "position.h"
#include "values.h"

namespace {

// ---- writing

// Handlers gather their text in the context's block, which goes to the
// stream whole: one library call per block instead of several per event.
void drain(WriterContext *ctx) {
  if (ctx->used) fwrite(ctx->pending, 1, ctx->used, ctx->out);
  ctx->used = 0;
}

void put_bytes(WriterContext *ctx, const char *s, size_t n) {
  if (n > sizeof ctx->pending - ctx->used) {
    drain(ctx);
    if (n >= sizeof ctx->pending) {
      fwrite(s, 1, n, ctx->out);
      return;
    }
  }
  memcpy(ctx->pending + ctx->used, s, n);
  ctx->used += n;
}

void put_text(WriterContext *ctx, const char *s) { put_bytes(ctx, s, strlen(s)); }

void put_char(WriterContext *ctx, char c) {
  if (ctx->used == sizeof ctx->pending) drain(ctx);
  ctx->pending[ctx->used++] = c;
}

void put_number(WriterContext *ctx, unsigned long long v) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) put_char(ctx, digits[--n]);
}

void put_signed(WriterContext *ctx, long long v) {
  if (v < 0) {
    put_char(ctx, '-');
    put_number(ctx, 0ULL - static_cast<unsigned long long>(v));
  } else {
    put_number(ctx, static_cast<unsigned long long>(v));
  }
}

// The escapes of character data, by byte; none for bytes written as they are.
struct Escapes {
  const char *text[256] = {};
  unsigned char len[256] = {};
  constexpr Escapes() {
    set('&', "&amp;");
    set('<', "&lt;");
    set('>', "&gt;");
    set('"', "&quot;");
    set('\t', "&#9;");
    set('\n', "&#10;");
    set('\r', "&#13;");
  }
  constexpr void set(unsigned char c, const char *t) {
    text[c] = t;
    unsigned char n = 0;
    while (t[n]) n++;
    len[c] = n;
  }
};
constexpr Escapes kEscapes;

// Writes text with the markup characters and the white space that canonical
// form spells out escaped.
void escape_text(WriterContext *ctx, const XML_Char *s, size_t len) {
  size_t plain = 0;
  for (size_t i = 0; i < len; i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!kEscapes.len[c]) continue;
    if (i > plain) put_bytes(ctx, s + plain, i - plain);
    put_bytes(ctx, kEscapes.text[c], kEscapes.len[c]);
    plain = i + 1;
  }
  if (len > plain) put_bytes(ctx, s + plain, len - plain);
}

void escape_string(WriterContext *ctx, const XML_Char *s) { escape_text(ctx, s, strlen(s)); }

// Writes ="value" with the value up to its end or the namespace separator.
void escape_attribute(WriterContext *ctx, const XML_Char *value) {
  put_text(ctx, "=\"");
  const char *sep = strchr(value, kNamespaceSeparator);
  escape_text(ctx, value, sep ? static_cast<size_t>(sep - value) : strlen(value));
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

void XMLCALL canon_start_tag(void *user, const XML_Char *name, const XML_Char **atts) {
  WriterContext *ctx = context_of(user);
  put_char(ctx, '<');
  put_text(ctx, name);
  size_t n = 0;
  AttributePair *pairs = collect_attributes(ctx, atts, &n);
  if (n >= 2)
    std::sort(pairs, pairs + n,
              [](const AttributePair &a, const AttributePair &b) { return strcmp(a.name, b.name) < 0; });
  for (size_t i = 0; i < n; i++) {
    put_char(ctx, ' ');
    put_text(ctx, pairs[i].name);
    escape_attribute(ctx, pairs[i].value);
  }
  put_char(ctx, '>');
}

void XMLCALL canon_end_tag(void *user, const XML_Char *name) {
  WriterContext *ctx = context_of(user);
  put_text(ctx, "</");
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
    put_text(ctx, "n1:");
    put_text(ctx, local);
    put_text(ctx, " xmlns:n1");
    escape_attribute(ctx, name);
    prefix = 2;
  } else {
    put_text(ctx, name);
  }
  size_t n = 0;
  AttributePair *pairs = collect_attributes(ctx, atts, &n);
  if (n >= 2)
    std::sort(pairs, pairs + n, [](const AttributePair &a, const AttributePair &b) {
      bool na = local_part(a.name) != nullptr, nb = local_part(b.name) != nullptr;
      if (na != nb) return !na;
      return strcmp(a.name, b.name) < 0;
    });
  for (size_t i = 0; i < n; i++) {
    put_char(ctx, ' ');
    if (const char *local = local_part(pairs[i].name)) {
      put_char(ctx, 'n');
      put_number(ctx, static_cast<unsigned>(prefix));
      put_char(ctx, ':');
      put_text(ctx, local);
      escape_attribute(ctx, pairs[i].value);
      put_text(ctx, " xmlns:n");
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
  put_text(ctx, "</");
  if (const char *local = local_part(name)) {
    put_text(ctx, "n1:");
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
  put_text(ctx, "<?");
  put_text(ctx, target);
  put_char(ctx, ' ');
  put_text(ctx, data);
  put_text(ctx, "?>");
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
  put_text(ctx, "<!DOCTYPE ");
  put_text(ctx, ctx->doctype_name ? ctx->doctype_name : "");
  put_text(ctx, " [\n");
  for (i = 0; i < count; i++) {
    put_text(ctx, "<!NOTATION ");
    put_text(ctx, list[i]->name);
    if (list[i]->public_id) {
      put_text(ctx, " PUBLIC ");
      write_quoted(ctx, list[i]->public_id);
      if (list[i]->system_id) {
        put_char(ctx, ' ');
        write_quoted(ctx, list[i]->system_id);
      }
    } else if (list[i]->system_id) {
      put_text(ctx, " SYSTEM ");
      write_quoted(ctx, list[i]->system_id);
    }
    put_text(ctx, ">\n");
  }
  put_text(ctx, "]>\n");
  free(list);
  forget_notations(ctx);
}

// ---- copy

void XMLCALL copy_markup(void *parser, const XML_Char *s, int len) {
  put_bytes(context_of_parser(parser), s, static_cast<size_t>(len));
}
// The events whose markup the library only hands on when asked to.
void XMLCALL copy_current_start(void *parser, const XML_Char *, const XML_Char **) {
  XML_DefaultCurrent(static_cast<XML_Parser>(parser));
}
void XMLCALL copy_current_end(void *parser, const XML_Char *) { XML_DefaultCurrent(static_cast<XML_Parser>(parser)); }
void XMLCALL copy_current_chars(void *parser, const XML_Char *, int) {
  XML_DefaultCurrent(static_cast<XML_Parser>(parser));
}
void XMLCALL copy_current_pi(void *parser, const XML_Char *, const XML_Char *) {
  XML_DefaultCurrent(static_cast<XML_Parser>(parser));
}

// ---- meta

// Writes the opening text, the value unescaped and the closing quote.
void put_field(WriterContext *ctx, const char *opening, const char *value) {
  put_text(ctx, opening);
  put_text(ctx, value);
  put_char(ctx, '"');
}

void trace_position(void *user) {
  auto parser = static_cast<XML_Parser>(user);
  WriterContext *ctx = context_of_parser(parser);
  if (const XML_Char *base = XML_GetBase(parser)) {
    put_text(ctx, " uri=\"");
    escape_string(ctx, base);
    put_char(ctx, '"');
  }
  put_text(ctx, " byte=\"");
  put_signed(ctx, position_byte_index(parser));
  put_text(ctx, "\" nbytes=\"");
  put_number(ctx, position_byte_count(parser));
  put_text(ctx, "\" line=\"");
  put_number(ctx, position_line(parser));
  put_text(ctx, "\" col=\"");
  put_number(ctx, position_column(parser));
  put_char(ctx, '"');
}

// Ends an event line with the position.
void end_event(void *user, WriterContext *ctx) {
  trace_position(user);
  put_text(ctx, "/>\n");
}

void XMLCALL meta_start_tag(void *user, const XML_Char *name, const XML_Char **atts) {
  auto parser = static_cast<XML_Parser>(user);
  WriterContext *ctx = context_of_parser(parser);
  put_text(ctx, "<starttag name=\"");
  escape_string(ctx, name);
  put_char(ctx, '"');
  if (!atts[0]) {
    end_event(user, ctx);
    return;
  }
  trace_position(user);
  put_text(ctx, ">\n");
  int specified = XML_GetSpecifiedAttributeCount(parser);
  int id_index = XML_GetIdAttributeIndex(parser);
  for (int i = 0; atts[i]; i += 2) {
    put_text(ctx, "<attribute name=\"");
    escape_string(ctx, atts[i]);
    put_text(ctx, "\" value=\"");
    escape_string(ctx, atts[i + 1]);
    if (i >= specified) put_text(ctx, "\" defaulted=\"yes\"/>\n");
    else if (i == id_index) put_text(ctx, "\" id=\"yes\"/>\n");
    else put_text(ctx, "\"/>\n");
  }
  put_text(ctx, "</starttag>\n");
}

void XMLCALL meta_end_tag(void *user, const XML_Char *name) {
  WriterContext *ctx = context_of_parser(user);
  put_text(ctx, "<endtag name=\"");
  escape_string(ctx, name);
  put_char(ctx, '"');
  end_event(user, ctx);
}

void XMLCALL meta_pi(void *user, const XML_Char *target, const XML_Char *data) {
  WriterContext *ctx = context_of_parser(user);
  put_field(ctx, "<pi target=\"", target);
  put_text(ctx, " data=\"");
  escape_string(ctx, data);
  put_char(ctx, '"');
  end_event(user, ctx);
}

void XMLCALL meta_comment(void *user, const XML_Char *data) {
  WriterContext *ctx = context_of_parser(user);
  put_text(ctx, "<comment data=\"");
  escape_string(ctx, data);
  put_char(ctx, '"');
  end_event(user, ctx);
}

void XMLCALL meta_start_cdata(void *user) {
  WriterContext *ctx = context_of_parser(user);
  put_text(ctx, "<startcdata");
  end_event(user, ctx);
}

void XMLCALL meta_end_cdata(void *user) {
  WriterContext *ctx = context_of_parser(user);
  put_text(ctx, "<endcdata");
  end_event(user, ctx);
}

void XMLCALL meta_chars(void *user, const XML_Char *s, int len) {
  WriterContext *ctx = context_of_parser(user);
  put_text(ctx, "<chars str=\"");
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
  put_text(ctx, "<enddoctype");
  end_event(user, ctx);
}

void XMLCALL meta_notation(void *user, const XML_Char *name, const XML_Char *, const XML_Char *system_id,
                           const XML_Char *public_id) {
  WriterContext *ctx = context_of_parser(user);
  put_field(ctx, "<notation name=\"", name);
  if (public_id) put_field(ctx, " public=\"", public_id);
  if (system_id) {
    put_text(ctx, " system=\"");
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
    put_text(ctx, "</entity/>\n");
    return;
  }
  if (public_id) put_field(ctx, " public=\"", public_id);
  put_text(ctx, " system=\"");
  if (system_id) escape_string(ctx, system_id);
  put_char(ctx, '"');
  if (notation) put_field(ctx, " notation=\"", notation);
  end_event(user, ctx);
}

void XMLCALL meta_start_ns(void *user, const XML_Char *prefix, const XML_Char *uri) {
  WriterContext *ctx = context_of_parser(user);
  put_text(ctx, "<startns");
  if (prefix) put_field(ctx, " prefix=\"", prefix);
  if (uri) {
    put_text(ctx, " ns=\"");
    escape_string(ctx, uri);
    put_text(ctx, "\"/>\n");
  } else {
    put_text(ctx, "/>\n");
  }
}

void XMLCALL meta_end_ns(void *user, const XML_Char *prefix) {
  WriterContext *ctx = context_of_parser(user);
  if (prefix) {
    put_field(ctx, "<endns prefix=\"", prefix);
    put_text(ctx, "/>\n");
  } else {
    put_text(ctx, "<endns/>\n");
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
  if (type == OutputType::meta) put_text(ctx, "</document>\n");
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
      XML_UseParserAsHandlerArg(parser);
      XML_SetDefaultHandler(parser, copy_markup);
      XML_SetElementHandler(parser, copy_current_start, copy_current_end);
      XML_SetCharacterDataHandler(parser, copy_current_chars);
      XML_SetProcessingInstructionHandler(parser, copy_current_pi);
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
      put_text(ctx, "<document>\n");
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
