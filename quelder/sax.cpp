// SAX trace mode: the parser runs for its callbacks only, and every event
// becomes one line on standard output in a fixed format that test suites
// compare. Nothing is built; entity and subset look-ups find nothing.
#include "sax.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/xmlschemas.h>

#include "pipeline.h"

namespace {

// The user data of every callback is the run state.
bool silent(void *ctx) { return static_cast<LintState *>(ctx)->noOutput != 0; }

// A text for "%s"; an absent one, which a parser recovering from errors can
// pass, is shown as "(null)".
const char *str(const xmlChar *text) {
  return text ? reinterpret_cast<const char *>(text) : "(null)";
}

int isStandaloneTrace(void *ctx) {
  if (!silent(ctx)) printf("SAX.isStandalone()\n");
  return 0;
}

int hasInternalSubsetTrace(void *ctx) {
  if (!silent(ctx)) printf("SAX.hasInternalSubset()\n");
  return 0;
}

int hasExternalSubsetTrace(void *ctx) {
  if (!silent(ctx)) printf("SAX.hasExternalSubset()\n");
  return 0;
}

// The shared body of the two subset events.
void subsetTrace(const char *event, const xmlChar *name, const xmlChar *externalId,
                 const xmlChar *systemId) {
  printf("SAX.%s(%s,", event, str(name));
  if (externalId)
    printf(" %s,", str(externalId));
  else
    printf(" ,");
  if (systemId)
    printf(" %s)\n", str(systemId));
  else
    printf(" )\n");
}

void internalSubsetTrace(void *ctx, const xmlChar *name, const xmlChar *externalId,
                         const xmlChar *systemId) {
  if (!silent(ctx)) subsetTrace("internalSubset", name, externalId, systemId);
}

void externalSubsetTrace(void *ctx, const xmlChar *name, const xmlChar *externalId,
                         const xmlChar *systemId) {
  if (!silent(ctx)) subsetTrace("externalSubset", name, externalId, systemId);
}

// No input is given back: the parser goes on without the entity.
xmlParserInputPtr resolveEntityTrace(void *ctx, const xmlChar *publicId, const xmlChar *systemId) {
  if (silent(ctx)) return nullptr;
  printf("SAX.resolveEntity(");
  if (publicId)
    printf("%s", str(publicId));
  else
    printf(" ");
  if (systemId)
    printf(", %s)\n", str(systemId));
  else
    printf(", )\n");
  return nullptr;
}

xmlEntityPtr getEntityTrace(void *ctx, const xmlChar *name) {
  if (!silent(ctx)) printf("SAX.getEntity(%s)\n", str(name));
  return nullptr;
}

xmlEntityPtr getParameterEntityTrace(void *ctx, const xmlChar *name) {
  if (!silent(ctx)) printf("SAX.getParameterEntity(%s)\n", str(name));
  return nullptr;
}

void entityDeclTrace(void *ctx, const xmlChar *name, int type, const xmlChar *publicId,
                     const xmlChar *systemId, xmlChar *content) {
  if (!silent(ctx))
    printf("SAX.entityDecl(%s, %d, %s, %s, %s)\n", str(name), type, str(publicId),
           str(systemId), str(content));
}

// The parser hands the enumeration over to this callback, which frees it.
void attributeDeclTrace(void *ctx, const xmlChar *elem, const xmlChar *name, int type, int def,
                        const xmlChar *defaultValue, xmlEnumerationPtr tree) {
  if (!silent(ctx)) {
    if (defaultValue)
      printf("SAX.attributeDecl(%s, %s, %d, %d, %s, ...)\n", str(elem), str(name), type, def,
             str(defaultValue));
    else
      printf("SAX.attributeDecl(%s, %s, %d, %d, NULL, ...)\n", str(elem), str(name), type, def);
  }
  xmlFreeEnumeration(tree);
}

void elementDeclTrace(void *ctx, const xmlChar *name, int type, xmlElementContentPtr) {
  if (!silent(ctx)) printf("SAX.elementDecl(%s, %d, ...)\n", str(name), type);
}

void notationDeclTrace(void *ctx, const xmlChar *name, const xmlChar *publicId,
                       const xmlChar *systemId) {
  if (!silent(ctx))
    printf("SAX.notationDecl(%s, %s, %s)\n", str(name), str(publicId), str(systemId));
}

void unparsedEntityDeclTrace(void *ctx, const xmlChar *name, const xmlChar *publicId,
                             const xmlChar *systemId, const xmlChar *notationName) {
  if (!silent(ctx))
    printf("SAX.unparsedEntityDecl(%s, %s, %s, %s)\n", str(name), str(publicId),
           str(systemId), str(notationName));
}

void setDocumentLocatorTrace(void *ctx, xmlSAXLocatorPtr) {
  if (!silent(ctx)) printf("SAX.setDocumentLocator()\n");
}

void startDocumentTrace(void *ctx) {
  if (!silent(ctx)) printf("SAX.startDocument()\n");
}

void endDocumentTrace(void *ctx) {
  if (!silent(ctx)) printf("SAX.endDocument()\n");
}

void startElementTrace(void *ctx, const xmlChar *name, const xmlChar **atts) {
  if (silent(ctx)) return;
  printf("SAX.startElement(%s", str(name));
  if (atts) {
    for (int i = 0; atts[i]; i += 2) {
      printf(", %s='", str(atts[i]));
      if (atts[i + 1]) printf("%s'", str(atts[i + 1]));
    }
  }
  printf(")\n");
}

void endElementTrace(void *ctx, const xmlChar *name) {
  if (!silent(ctx)) printf("SAX.endElement(%s)\n", str(name));
}

// Text events show at most their first 30 bytes, and always the full length.
void textTrace(const char *event, const xmlChar *ch, int len) {
  char shown[31];
  int n = len < 30 ? len : 30;
  if (n < 0) n = 0;
  if (n > 0) memcpy(shown, ch, static_cast<size_t>(n));
  shown[n] = 0;
  printf("SAX.%s(%s, %d)\n", event, shown, len);
}

void charactersTrace(void *ctx, const xmlChar *ch, int len) {
  if (!silent(ctx)) textTrace("characters", ch, len);
}

void ignorableWhitespaceTrace(void *ctx, const xmlChar *ch, int len) {
  if (!silent(ctx)) textTrace("ignorableWhitespace", ch, len);
}

void referenceTrace(void *ctx, const xmlChar *name) {
  if (!silent(ctx)) printf("SAX.reference(%s)\n", str(name));
}

void processingInstructionTrace(void *ctx, const xmlChar *target, const xmlChar *data) {
  if (silent(ctx)) return;
  if (data)
    printf("SAX.processingInstruction(%s, %s)\n", str(target), str(data));
  else
    printf("SAX.processingInstruction(%s, NULL)\n", str(target));
}

void cdataBlockTrace(void *ctx, const xmlChar *value, int len) {
  if (silent(ctx)) return;
  int n = len < 20 ? len : 20;
  if (n < 0) n = 0;
  printf("SAX.pcdata(%.*s, %d)\n", n, n > 0 ? str(value) : "", len);
}

void commentTrace(void *ctx, const xmlChar *value) {
  if (!silent(ctx)) printf("SAX.comment(%s)\n", str(value));
}

// The library's messages carry their own line ends.
void diagnosticTrace(void *ctx, const char *prefix, const char *msg, va_list args) {
  if (silent(ctx)) return;
  printf("%s", prefix);
  vprintf(msg, args);
}

void warningTrace(void *ctx, const char *msg, ...) {
  va_list args;
  va_start(args, msg);
  diagnosticTrace(ctx, "SAX.warning: ", msg, args);
  va_end(args);
}

void errorTrace(void *ctx, const char *msg, ...) {
  va_list args;
  va_start(args, msg);
  diagnosticTrace(ctx, "SAX.error: ", msg, args);
  va_end(args);
}

void fatalErrorTrace(void *ctx, const char *msg, ...) {
  va_list args;
  va_start(args, msg);
  diagnosticTrace(ctx, "SAX.fatalError: ", msg, args);
  va_end(args);
}

void startElementNsTrace(void *ctx, const xmlChar *localname, const xmlChar *prefix,
                         const xmlChar *uri, int nbNamespaces, const xmlChar **namespaces,
                         int nbAttributes, int nbDefaulted, const xmlChar **attributes) {
  if (silent(ctx)) return;
  printf("SAX.startElementNs(%s", str(localname));
  if (prefix)
    printf(", %s", str(prefix));
  else
    printf(", NULL");
  if (uri)
    printf(", '%s'", str(uri));
  else
    printf(", NULL");
  printf(", %d", nbNamespaces);
  if (namespaces) {
    for (int i = 0; i < nbNamespaces * 2; i += 2) {
      printf(", xmlns");
      if (namespaces[i]) printf(":%s", str(namespaces[i]));
      printf("='%s'", str(namespaces[i + 1]));
    }
  }
  printf(", %d, %d", nbAttributes, nbDefaulted);
  if (attributes) {
    // Five pointers per attribute: local name, prefix, URI, value start, value end.
    for (int i = 0; i < nbAttributes * 5; i += 5) {
      if (attributes[i + 1])
        printf(", %s:%s='", str(attributes[i + 1]), str(attributes[i]));
      else
        printf(", %s='", str(attributes[i]));
      long len = attributes[i + 4] - attributes[i + 3];
      int shown = len < 4 ? static_cast<int>(len) : 4;
      printf("%.*s...', %ld", shown, str(attributes[i + 3]), len);
    }
  }
  printf(")\n");
}

void endElementNsTrace(void *ctx, const xmlChar *localname, const xmlChar *prefix,
                       const xmlChar *uri) {
  if (silent(ctx)) return;
  printf("SAX.endElementNs(%s", str(localname));
  if (prefix)
    printf(", %s", str(prefix));
  else
    printf(", NULL");
  if (uri)
    printf(", '%s')\n", str(uri));
  else
    printf(", NULL)\n");
}

// The 27 callbacks the two trace tables share, from internalSubset to
// externalSubset, with the element events and the magic added by each table.
constexpr xmlSAXHandler traceTable(unsigned int magic, bool withNs) {
  xmlSAXHandler h = {};
  h.internalSubset = internalSubsetTrace;
  h.isStandalone = isStandaloneTrace;
  h.hasInternalSubset = hasInternalSubsetTrace;
  h.hasExternalSubset = hasExternalSubsetTrace;
  h.resolveEntity = resolveEntityTrace;
  h.getEntity = getEntityTrace;
  h.entityDecl = entityDeclTrace;
  h.notationDecl = notationDeclTrace;
  h.attributeDecl = attributeDeclTrace;
  h.elementDecl = elementDeclTrace;
  h.unparsedEntityDecl = unparsedEntityDeclTrace;
  h.setDocumentLocator = setDocumentLocatorTrace;
  h.startDocument = startDocumentTrace;
  h.endDocument = endDocumentTrace;
  h.startElement = startElementTrace;
  h.endElement = endElementTrace;
  h.reference = referenceTrace;
  h.characters = charactersTrace;
  h.ignorableWhitespace = ignorableWhitespaceTrace;
  h.processingInstruction = processingInstructionTrace;
  h.comment = commentTrace;
  h.warning = warningTrace;
  h.error = errorTrace;
  h.fatalError = fatalErrorTrace;
  h.getParameterEntity = getParameterEntityTrace;
  h.cdataBlock = cdataBlockTrace;
  h.externalSubset = externalSubsetTrace;
  h.initialized = magic;
  if (withNs) {
    h.startElementNs = startElementNsTrace;
    h.endElementNs = endElementNsTrace;
  }
  return h;
}

constexpr xmlSAXHandler quietTable() {
  xmlSAXHandler h = {};
  h.initialized = XML_SAX2_MAGIC;
  return h;
}

}  // namespace

constinit const xmlSAXHandler saxQuietHandler = quietTable();
constinit const xmlSAXHandler saxTraceHandler1 = traceTable(1, false);
constinit const xmlSAXHandler saxTraceHandler2 = traceTable(XML_SAX2_MAGIC, true);

const xmlSAXHandler *saxHandlerFor(const LintState *state) {
  if (state->noOutput != 0) return &saxQuietHandler;
  if (state->parseOptions & XML_PARSE_SAX1) return &saxTraceHandler1;
  return &saxTraceHandler2;
}

namespace {

// Validates a file against the compiled XML Schema while the schema
// validator drives the trace handlers; the verdict is reported only on a
// single pass.
void saxValidatePass(LintState *state, const char *fileName) {
  bool stdinput = strcmp(fileName, "-") == 0;
  xmlParserInputBufferPtr input =
      stdinput ? xmlParserInputBufferCreateFd(0, XML_CHAR_ENCODING_NONE)
               : xmlParserInputBufferCreateFilename(fileName, XML_CHAR_ENCODING_NONE);
  if (!input) {
    fprintf(state->errorStream, "Can't open %s\n", fileName);
    state->exitStatus = exitUnread;
    return;
  }
  xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(state->xsdSchema);
  if (!vctxt) {
    xmlFreeParserInputBuffer(input);
    state->exitStatus = exitMemory;
    return;
  }
  xmlSchemaValidateSetFilename(vctxt, fileName);
  int r = xmlSchemaValidateStream(vctxt, input, XML_CHAR_ENCODING_NONE,
                                  state->parserContext->sax, state);
  if (state->repeatCount == 1) {
    if (r == 0) {
      if (!(state->appOptions & LINT_QUIET)) fprintf(state->errorStream, "%s validates\n", fileName);
    } else if (r > 0) {
      fprintf(state->errorStream, "%s fails to validate\n", fileName);
      state->exitStatus = exitInvalid;
    } else {
      fprintf(state->errorStream, "%s validation generated an internal error\n", fileName);
      state->exitStatus = exitInvalid;
    }
  }
  xmlSchemaFreeValidCtxt(vctxt);
}

}  // namespace

void saxPass(LintState *state, const char *fileName) {
  if (state->xsdSchema) {
    saxValidatePass(state, fileName);
    return;
  }
  // The handlers build nothing; a document, if any came back, is freed.
  xmlDocPtr doc = (state->appOptions & LINT_HTML) ? readHtmlDocument(state, fileName)
                                                  : readXmlDocument(state, fileName);
  if (doc) xmlFreeDoc(doc);
  // Errors in the document only reach the trace, but a parse the library
  // gave up for want of memory did not trace the whole file, and a file it
  // could not read was not traced at all.
  const xmlError *err = xmlCtxtGetLastError(state->parserContext);
  if (!err) return;
  if (err->code == XML_ERR_NO_MEMORY) {
    state->exitStatus = exitMemory;
  } else if (err->domain == XML_FROM_IO && (state->appOptions & LINT_HTML) &&
             !(state->appOptions & LINT_PUSH)) {
    // the library opens this one itself, so its failure is only known here
    fprintf(state->errorStream, "Can't open %s\n", fileName);
    state->exitStatus = exitUnread;
  }
}
