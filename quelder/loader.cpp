// Resource loading: the --path search directories and the loader through
// which every external resource is opened, retried in those directories
// when missing, and traced with --load-trace.
#include <cstring>

#include <libxml/xmlstring.h>

#include "loader.h"
#include "values.h"

namespace {

bool pathBreak(char c) { return c == ' ' || c == ';'; }

}  // namespace

void parsePaths(LintState *s, const char *text) {
  if (text == nullptr) return;
  const char *p = text;
  while (*p != '\0') {
    if (s->pathCount >= LINT_MAX_PATHS) {
      fprintf(s->errorStream, "MAX_PATHS reached: too many paths\n");
      s->exitStatus = exitUsage;
      return;
    }
    while (pathBreak(*p)) p++;
    const char *start = p;
    while (*p != '\0' && !pathBreak(*p)) p++;
    if (p > start) {
      xmlChar *entry = xmlStrndup(reinterpret_cast<const xmlChar *>(start), static_cast<int>(p - start));
      if (entry != nullptr) s->paths[s->pathCount++] = entry;
    }
  }
}

namespace {

// The part of a URL after its last separator (the whole URL without one).
// A name the document controls may use either separator where the platform
// knows both.
const char *lastSegment(const char *url) {
  const char *seg = url;
  for (const char *p = url; *p != '\0'; p++)
    if (*p == '/' || plat::isPathSeparator(*p)) seg = p + 1;
  return seg;
}

void traceLoad(const LintState *s, const char *url, const char *publicId) {
  fprintf(s->errorStream, "Loaded URL=\"%s\" ID=\"%s\"\n", url,
          publicId != nullptr ? publicId : "(null)");
}

}  // namespace

xmlParserErrors lintResourceLoader(void *context, const char *url, const char *publicId,
                                   xmlResourceType, xmlParserInputFlags flags,
                                   xmlParserInput **out) {
  LintState *s = static_cast<LintState *>(context);
  bool trace = (s->appOptions & LINT_LOAD_TRACE) != 0;
  const char *segment = s->pathCount > 0 && url != nullptr ? lastSegment(url) : nullptr;
  xmlParserErrors r = xmlNewInputFromUrl(url, flags, out);
  if (r != XML_IO_ENOENT) {
    if (trace && r == XML_ERR_OK) traceLoad(s, url, publicId);
    return r;
  }
  if (segment == nullptr) return r;
  for (int i = 0; i < s->pathCount; i++) {
    xmlChar *candidate = xmlStrdup(s->paths[i]);
    if (candidate == nullptr) return XML_ERR_NO_MEMORY;
    xmlChar *joined = xmlStrcat(candidate, BAD_CAST "/");
    if (joined == nullptr) return XML_ERR_NO_MEMORY;  // xmlStrcat freed it
    candidate = joined;
    joined = xmlStrcat(candidate, BAD_CAST segment);
    if (joined == nullptr) continue;
    candidate = joined;
    const char *name = reinterpret_cast<const char *>(candidate);
    r = xmlNewInputFromUrl(name, flags, out);
    if (r != XML_IO_ENOENT) {
      if (trace && r == XML_ERR_OK) traceLoad(s, name, publicId);
      xmlFree(candidate);
      return r;
    }
    xmlFree(candidate);
  }
  return XML_IO_ENOENT;
}
