// Stream mode and the walker. Both visit a document node by node through a
// text reader; the streaming reader never holds more than the current path
// of the tree, which is what lets --stream handle very large inputs.
#include "stream.h"

#include <cstdio>
#include <cstring>

#include <libxml/pattern.h>
#include <libxml/xmlerror.h>

#include "gzio.h"
#include "loader.h"
#include "memory.h"
#include "timing.h"

namespace {

const char *str(const xmlChar *text) { return reinterpret_cast<const char *>(text); }

// Drops the streaming matcher after a failure: the rest of the document is
// checked by direct matching only.
void dropMatcher(LintState *state) {
  xmlFreeStreamCtxt(state->patternStream);
  state->patternStream = nullptr;
}

// Releases the per-document pattern and matcher of the walker.
void freeWalkerPattern(LintState *state) {
  if (state->patternStream) dropMatcher(state);
  if (state->compiledPattern) {
    xmlFreePattern(state->compiledPattern);
    state->compiledPattern = nullptr;
  }
}

// Reads every node, running processNode where it has work to do. Returns the
// last read result: 0 at the end of the document, -1 after an error.
int readAll(LintState *state, xmlTextReaderPtr reader) {
  bool perNode = (state->appOptions & LINT_DEBUG) || state->compiledPattern;
  int ret;
  while ((ret = xmlTextReaderRead(reader)) == 1)
    if (perNode) processNode(state, reader);
  return ret;
}

// Attaches the validations the reader does as it goes. A schema that fails
// to compile is dropped for the rest of the run.
void setReaderValidation(LintState *state, xmlTextReaderPtr reader) {
  if (state->relaxngFile) {
    if (stepTiming(state)) timerStart(state);
    if (xmlTextReaderRelaxNGValidate(reader, state->relaxngFile) < 0) {
      fprintf(state->errorStream, "Relax-NG schema %s failed to compile\n", state->relaxngFile);
      state->exitStatus = exitSchema;
      state->relaxngFile = nullptr;
    }
    if (stepTiming(state)) timerReport(state, "Compiling the schemas");
  }
  if (state->schemaFile) {
    if (stepTiming(state)) timerStart(state);
    if (xmlTextReaderSchemaValidate(reader, state->schemaFile) < 0) {
      fprintf(state->errorStream, "XSD schema %s failed to compile\n", state->schemaFile);
      state->exitStatus = exitSchema;
      state->schemaFile = nullptr;
    }
    if (stepTiming(state)) timerReport(state, "Compiling the schemas");
  }
}

// The validity verdicts of a finished stream. A stream that ended in a parse
// error was never validated whole, so it cannot be said to validate.
void reportStreamValidity(LintState *state, xmlTextReaderPtr reader, const char *fileName,
                          bool parsed) {
  if ((state->parseOptions & XML_PARSE_DTDVALID) && xmlTextReaderIsValid(reader) != 1) {
    fprintf(state->errorStream, "Document %s does not validate\n", fileName);
    state->exitStatus = exitInvalid;
  }
  if (state->relaxngFile || state->schemaFile) {
    if (!parsed || xmlTextReaderIsValid(reader) != 1) {
      fprintf(state->errorStream, "%s fails to validate\n", fileName);
      state->exitStatus = exitInvalid;
    } else if (!(state->appOptions & LINT_QUIET)) {
      fprintf(state->errorStream, "%s validates\n", fileName);
    }
  }
}

// Starts the streaming matcher of a stream-mode file, entering the document
// root. Without a matcher the direct match still runs.
void startStreamMatcher(LintState *state) {
  state->patternStream = xmlPatternGetStreamCtxt(state->compiledPattern);
  if (state->patternStream && xmlStreamPush(state->patternStream, nullptr, nullptr) < 0) {
    fprintf(state->errorStream, "xmlStreamPush() failure\n");
    dropMatcher(state);
  }
}

}  // namespace

void streamFile(LintState *state, const char *fileName) {
  xmlResetLastError();
  gzFile input = openGzInput(fileName);
  if (!input) {
    fprintf(state->errorStream, "Can't open %s\n", fileName);
    state->exitStatus = exitUnread;
    return;
  }
  xmlTextReaderPtr reader = xmlReaderForIO(gzReadCallback, gzCloseCallback, input, fileName,
                                           nullptr, state->parseOptions);
  if (!reader) {
    // The reader's constructor does not always record its allocation
    // failures, but the memory limit knows of them.
    const xmlError *err = xmlGetLastError();
    if ((err && err->code == XML_ERR_NO_MEMORY) || (state->maxMemory && memoryLimitExceeded())) {
      state->exitStatus = exitMemory;
    } else {
      fprintf(state->errorStream, "Unable to open %s\n", fileName);
      state->exitStatus = exitUnread;
    }
    return;
  }
  if (state->compiledPattern) startStreamMatcher(state);
  xmlTextReaderSetResourceLoader(reader, lintResourceLoader, state);
  if (state->maxAmplification) xmlTextReaderSetMaxAmplification(reader, state->maxAmplification);
  setReaderValidation(state, reader);

  if (stepTiming(state)) timerStart(state);
  int ret = readAll(state, reader);
  if (stepTiming(state)) {
    if (state->relaxngFile || (state->parseOptions & XML_PARSE_DTDVALID))
      timerReport(state, "Parsing and validating");
    else
      timerReport(state, "Parsing");
  }
  reportStreamValidity(state, reader, fileName, ret == 0);
  xmlFreeTextReader(reader);
  if (ret != 0) {
    fprintf(state->errorStream, "%s : failed to parse\n", fileName);
    state->exitStatus = exitUsage;
  }
  if (state->patternStream) dropMatcher(state);
}

namespace {

// Compiles the walker's pattern against the root element's namespace
// declarations (at most ten) and starts its matcher. A pattern the matcher
// cannot stream is checked by direct matching alone. Returns 0 to walk,
// -1 when the walk must not start (status set).
int startWalkerPattern(LintState *state, xmlDocPtr doc) {
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (!root) {
    fprintf(state->errorStream, "Document does not have a root element");
    state->exitStatus = exitUsage;
    return -1;
  }
  const xmlChar *namespaces[22] = {};
  int n = 0;
  for (xmlNsPtr ns = root->nsDef; ns && n < 10; ns = ns->next, n++) {
    namespaces[2 * n] = ns->href;
    namespaces[2 * n + 1] = ns->prefix;
  }
  int r = xmlPatternCompileSafe(reinterpret_cast<const xmlChar *>(state->patternText), doc->dict,
                                0, namespaces, &state->compiledPattern);
  if (!state->compiledPattern) {
    if (r < 0) {
      state->exitStatus = exitMemory;
    } else {
      fprintf(state->errorStream, "Pattern %s failed to compile\n", state->patternText);
      state->exitStatus = exitPattern;
    }
    return -1;
  }
  if (xmlPatternStreamable(state->compiledPattern) != 1) return 0;
  state->patternStream = xmlPatternGetStreamCtxt(state->compiledPattern);
  if (!state->patternStream) {
    state->exitStatus = exitMemory;
    return -1;
  }
  if (xmlStreamPush(state->patternStream, nullptr, nullptr) < 0) {
    fprintf(state->errorStream, "xmlStreamPush() failure\n");
    state->exitStatus = exitMemory;
    return -1;
  }
  return 0;
}

}  // namespace

void walkDocument(LintState *state, xmlDocPtr doc) {
  if (state->patternText && startWalkerPattern(state, doc) < 0) {
    freeWalkerPattern(state);
    return;
  }
  xmlTextReaderPtr reader = xmlReaderWalker(doc);
  if (!reader) {
    fprintf(state->errorStream, "Failed to create a reader from the document\n");
    state->exitStatus = exitUsage;
    freeWalkerPattern(state);
    return;
  }
  if (stepTiming(state)) timerStart(state);
  int ret = readAll(state, reader);
  if (stepTiming(state)) timerReport(state, "walking through the doc");
  xmlFreeTextReader(reader);
  if (ret != 0) {
    fprintf(state->errorStream, "failed to walk through the doc\n");
    state->exitStatus = exitUsage;
  }
  freeWalkerPattern(state);
}

namespace {

// Feeds one node to the streaming matcher and reports when it disagrees with
// the direct match m; an empty element is left again at once. *path is
// computed here when the report needs it and not yet done.
void streamMatchNode(LintState *state, xmlTextReaderPtr reader, int type, int empty, int m,
                     xmlChar **path) {
  if (type == XML_READER_TYPE_ELEMENT) {
    int r = xmlStreamPush(state->patternStream, xmlTextReaderConstLocalName(reader),
                          xmlTextReaderConstNamespaceUri(reader));
    if (r < 0) {
      fprintf(state->errorStream, "xmlStreamPush() failure\n");
      dropMatcher(state);
      return;
    }
    if (r != m) {
      if (!*path) *path = xmlGetNodePath(xmlTextReaderCurrentNode(reader));
      fprintf(state->errorStream, "xmlPatternMatch and xmlStreamPush disagree\n");
      fprintf(state->errorStream, "  pattern %s node %s\n", state->patternText,
              *path ? str(*path) : str(xmlTextReaderConstName(reader)));
    }
  }
  if (type == XML_READER_TYPE_END_ELEMENT || (type == XML_READER_TYPE_ELEMENT && empty)) {
    if (xmlStreamPop(state->patternStream) < 0) {
      fprintf(state->errorStream, "xmlStreamPop() failure\n");
      dropMatcher(state);
    }
  }
}

}  // namespace

void processNode(LintState *state, xmlTextReaderPtr reader) {
  int type = xmlTextReaderNodeType(reader);
  int empty = xmlTextReaderIsEmptyElement(reader);
  if (state->appOptions & LINT_DEBUG) {
    const xmlChar *name = xmlTextReaderConstName(reader);
    printf("%d %d %s %d %d", xmlTextReaderDepth(reader), type, name ? str(name) : "--", empty,
           xmlTextReaderHasValue(reader));
    const xmlChar *value = xmlTextReaderConstValue(reader);
    if (value)
      printf(" %s\n", str(value));
    else
      printf("\n");
  }
  if (!state->compiledPattern) return;
  int m = -1;
  xmlChar *path = nullptr;
  if (type == XML_READER_TYPE_ELEMENT) {
    m = xmlPatternMatch(state->compiledPattern, xmlTextReaderCurrentNode(reader));
    if (m != 0) {
      path = xmlGetNodePath(xmlTextReaderCurrentNode(reader));
      printf("Node %s matches pattern %s\n",
             path ? str(path) : str(xmlTextReaderConstName(reader)), state->patternText);
    }
  }
  if (state->patternStream) streamMatchNode(state, reader, type, empty, m, &path);
  xmlFree(path);
}
