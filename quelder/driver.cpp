// The run of quelder: defaults, start-up (allocator, catalogs, schemas,
// pattern), the file loop over tree, stream and SAX modes, and the end step.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <libxml/HTMLparser.h>
#include <libxml/catalog.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlversion.h>

#include "console.h"
#include "driver.h"
#include "loader.h"
#include "memory.h"
#include "options.h"
#include "pipeline.h"
#include "sax.h"
#include "stream.h"
#include "timing.h"

void initLintState(LintState *s) {
  s->errorStream = stderr;
  s->repeatCount = 1;
  s->htmlOptions = HTML_PARSE_COMPACT | HTML_PARSE_BIG_LINES;
  s->parseOptions = XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;
}

namespace {

// Compiles a schema file with the library's parser functions of its kind,
// loading its includes through the resource loader.  Returns the schema, or
// none after setting the status (and printing `failure` with the file name
// when the schema itself is at fault).
template <class Schema, class Ctxt>
Schema *compileWith(LintState *s, const char *failure, const char *file, Ctxt *(*create)(const char *),
                    void (*setLoader)(Ctxt *, xmlResourceLoader, void *), Schema *(*parse)(Ctxt *),
                    void (*release)(Ctxt *)) {
  if (s->appOptions & LINT_TIMING) timerStart(s);
  Ctxt *ctxt = create(file);
  if (ctxt == nullptr) {
    s->exitStatus = exitMemory;
    return nullptr;
  }
  setLoader(ctxt, lintResourceLoader, s);
  Schema *schema = parse(ctxt);
  release(ctxt);
  if (schema == nullptr) {
    fprintf(s->errorStream, failure, file);
    s->exitStatus = exitSchema;
    return nullptr;
  }
  if (s->appOptions & LINT_TIMING) timerReport(s, "Compiling the schemas");
  return schema;
}

// Compiles the pattern of stream mode (the walker compiles its own per
// document, with the document's namespaces).  Returns 0, or -1 after
// setting the status when the run must end.
int compilePattern(LintState *s) {
  int r = xmlPatternCompileSafe(reinterpret_cast<const xmlChar *>(s->patternText), nullptr, 0,
                                nullptr, &s->compiledPattern);
  if (s->compiledPattern != nullptr) return 0;
  if (r < 0) {
    s->exitStatus = exitMemory;
  } else {
    fprintf(s->errorStream, "Pattern %s failed to compile\n", s->patternText);
    s->exitStatus = exitPattern;
  }
  return -1;
}

// Start-up after the options: schemas and pattern.  Returns -1 when the run
// must go straight to the end.
int compileShared(LintState *s) {
  if (s->relaxngFile != nullptr && !(s->appOptions & (LINT_SAX | LINT_STREAM))) {
    s->parseOptions |= XML_PARSE_DTDLOAD;
    s->relaxngSchema = compileWith(s, "Relax-NG schema %s failed to compile\n", s->relaxngFile, xmlRelaxNGNewParserCtxt,
                                   xmlRelaxNGSetResourceLoader, xmlRelaxNGParse, xmlRelaxNGFreeParserCtxt);
    if (s->relaxngSchema == nullptr) return -1;
  }
  // the SAX pass validates against the XML Schema too; only the reader compiles its own
  if (s->schemaFile != nullptr && !(s->appOptions & LINT_STREAM)) {
    s->xsdSchema = compileWith(s, "WXS schema %s failed to compile\n", s->schemaFile, xmlSchemaNewParserCtxt,
                               xmlSchemaSetResourceLoader, xmlSchemaParse, xmlSchemaFreeParserCtxt);
    if (s->xsdSchema == nullptr) return -1;
  }
  if (s->patternText != nullptr && !(s->appOptions & LINT_WALKER))
    if (compilePattern(s) < 0) return -1;
  return 0;
}

void loadCatalogs(LintState *s) {
  if (!(s->appOptions & LINT_CATALOGS) || (s->appOptions & LINT_NOCATALOGS)) return;
  const char *files = getenv("SGML_CATALOG_FILES");
  if (files == nullptr) {
    fprintf(s->errorStream, "Variable $SGML_CATALOG_FILES not set\n");
    return;
  }
  xmlLoadCatalogs(files);
}

// The parser context of one file, configured for the mode.  None when it
// cannot be made.
xmlParserCtxt *newFileContext(LintState *s, const char *fileName) {
  xmlParserCtxt *ctxt;
  bool push = (s->appOptions & LINT_PUSH) != 0;
  if (s->appOptions & LINT_HTML) {
    ctxt = push ? htmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, fileName,
                                           XML_CHAR_ENCODING_NONE)
                : htmlNewParserCtxt();
    if (ctxt == nullptr) return nullptr;
    htmlCtxtUseOptions(ctxt, s->htmlOptions);
  } else {
    ctxt = push ? xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, fileName)
                : xmlNewParserCtxt();
    if (ctxt == nullptr) return nullptr;
    xmlCtxtUseOptions(ctxt, s->parseOptions);
  }
  if (s->appOptions & LINT_SAX) {
    xmlCtxtSetSaxHandler(ctxt, saxHandlerFor(s));
    // the handlers receive the run state, not the parser context
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ctxt->userData = s;
#pragma GCC diagnostic pop
  }
  xmlCtxtSetResourceLoader(ctxt, lintResourceLoader, s);
  if (s->maxAmplification != 0) xmlCtxtSetMaxAmplification(ctxt, s->maxAmplification);
  return ctxt;
}

// Processes one file repeatCount times.  Returns -1 when no parser context
// could be made (the loop ends), else 0.
int processFile(LintState *s, const char *fileName) {
  bool iterTiming = (s->appOptions & LINT_TIMING) && s->repeatCount > 1;
  if (iterTiming) timerStart(s);
  if (s->appOptions & LINT_STREAM) {
    // stream mode reports no iteration time, though its timer was started
    for (int i = 0; i < s->repeatCount; i++) streamFile(s, fileName);
    return 0;
  }
  xmlParserCtxt *ctxt = newFileContext(s, fileName);
  if (ctxt == nullptr) {
    s->exitStatus = exitMemory;
    return -1;
  }
  s->parserContext = ctxt;
  for (int i = 0; i < s->repeatCount; i++) {
    if (i > 0) {
      // the file name again, so that relative resources resolve as in pass one
      if (s->appOptions & LINT_PUSH) xmlCtxtResetPush(ctxt, nullptr, 0, fileName, nullptr);
      else xmlCtxtReset(ctxt);
    }
    if (s->appOptions & LINT_SAX) saxPass(s, fileName);
    else processDocument(s, fileName);
  }
  s->parserContext = nullptr;
  xmlFreeParserCtxt(ctxt);
  if (iterTiming) timerReport(s, "%d iterations", s->repeatCount);
  return 0;
}

// Visits the file arguments in order.  Returns how many were processed, or
// -1 when the run must go straight to the end.
int fileLoop(LintState *s, int argc, char **argv) {
  int files = 0;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] == '-' && arg[1] != '\0') {
      if (optionTakesValue(arg)) i++;
      continue;
    }
    files++;
    if (processFile(s, arg) < 0) return -1;
  }
  return files;
}

// Results left in the standard output stream must reach it too.
void flushResults(LintState *s) {
  if (fflush(stdout) == 0 && !ferror(stdout)) return;
  fprintf(s->errorStream, "Can't write data\n");
  s->exitStatus = exitOutput;
}

// Frees what the run kept; the paths were allocated before any allocator
// change, so they go back through the allocator of that time.
void endRun(LintState *s, xmlFreeFunc earlyFree) {
  if (s->relaxngSchema != nullptr) xmlRelaxNGFree(s->relaxngSchema);
  if (s->xsdSchema != nullptr) xmlSchemaFree(s->xsdSchema);
  if (s->compiledPattern != nullptr) xmlFreePattern(s->compiledPattern);
  s->relaxngSchema = nullptr;
  s->xsdSchema = nullptr;
  s->compiledPattern = nullptr;
  xmlCleanupParser();
  for (int i = 0; i < s->pathCount; i++) earlyFree(s->paths[i]);
  s->pathCount = 0;
  if (s->maxMemory != 0 && memoryLimitExceeded())
    fprintf(s->errorStream, "Maximum memory exceeded (%d bytes)\n", static_cast<int>(s->maxMemory));
  else if (s->exitStatus == exitMemory)
    fprintf(s->errorStream, "Out-of-memory error reported\n");
}

}  // namespace

int lintMain(int argc, char **argv) {
  plat::setBinaryMode(stdin);
  plat::setBinaryMode(stdout);
  plat::setBinaryMode(stderr);
  LintState state{};
  LintState *s = &state;
  initLintState(s);
  xmlFreeFunc earlyFree = nullptr;
  xmlMemGet(&earlyFree, nullptr, nullptr, nullptr);
  if (parseLintOptions(s, argc, argv) != 0) {
    for (int i = 0; i < s->pathCount; i++) earlyFree(s->paths[i]);
    return exitUsage;
  }
  checkLintOptions(s);
  if (s->maxMemory != 0) installMemoryLimit(static_cast<int>(s->maxMemory));
  xmlCheckVersion(LIBXML_VERSION);
  loadCatalogs(s);
  const char *indent = getenv("QUELDER_INDENT");
  if (indent != nullptr) s->indentString = indent;
  if (compileShared(s) == 0) {
    int files = fileLoop(s, argc, argv);
    if (files >= 0 && (s->appOptions & LINT_AUTO)) processDocument(s, nullptr);
    if (files == 0 && !(s->appOptions & LINT_AUTO) && !s->versionShown) {
      printUsage(s->errorStream, argv[0]);
      s->exitStatus = exitUsage;
    }
  }
  flushResults(s);
  endRun(s, earlyFree);
  return s->exitStatus;
}
