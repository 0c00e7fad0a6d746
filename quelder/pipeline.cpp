// Tree mode for one file and pass: read the document, then XInclude, shell,
// XPath, copy test, insertion test or walker, serialisation, DTD, RELAX NG
// and XML Schema validation, in that order, and free it.
#include <cmath>
#include <cstring>

#include <libxml/HTMLparser.h>
#include <libxml/c14n.h>
#include <libxml/catalog.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xinclude.h>
#include <libxml/xmlsave.h>
#include <libxml/xpathInternals.h>

#include "fs.h"
#include "filesave.h"
#include "gzio.h"
#include "loader.h"
#include "pipeline.h"
#include "shell.h"
#include "stream.h"
#include "timing.h"
#include "wholefile.h"

namespace {

constexpr size_t pushBlock = 4096;

// Feeds a file to the push parser in blocks.  Returns the document, or none
// (status 4 set when the file cannot be opened or read).
xmlDoc *pushDocument(LintState *s, const char *fileName, bool html) {
  bool isStdin = strcmp(fileName, "-") == 0;
  FILE *f = isStdin ? stdin : fopen(fileName, "rb");
  if (f == nullptr) {
    fprintf(s->errorStream, "Can't open %s\n", fileName);
    s->exitStatus = exitUnread;
    return nullptr;
  }
  xmlParserCtxt *ctxt = s->parserContext;
  char buf[pushBlock];
  size_t n;
  // a parser stopped by a fatal error takes no more: an endless input must not
  // keep it reading
  while (!xmlCtxtIsStopped(ctxt) && (n = fread(buf, 1, sizeof buf, f)) > 0) {
    if (html) htmlParseChunk(ctxt, buf, static_cast<int>(n), 0);
    else xmlParseChunk(ctxt, buf, static_cast<int>(n), 0);
  }
  bool readError = ferror(f) != 0;
  if (html) htmlParseChunk(ctxt, buf, 0, 1);
  else xmlParseChunk(ctxt, buf, 0, 1);
  xmlDoc *doc = xmlCtxtGetDocument(ctxt);
  if (isStdin) clearerr(f);
  else fclose(f);
  if (readError) {
    // a failed read is not the end of the document
    fprintf(s->errorStream, "Can't read %s\n", fileName);
    s->exitStatus = exitUnread;
    if (doc != nullptr) xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

}  // namespace

xmlDoc *readXmlDocument(LintState *s, const char *fileName) {
  if (s->appOptions & LINT_PUSH) return pushDocument(s, fileName, false);
  GzInput in{openGzInput(fileName), false};
  if (in.file == nullptr) {
    fprintf(s->errorStream, "Can't open %s\n", fileName);
    s->exitStatus = exitUnread;
    return nullptr;
  }
  xmlDoc *doc = xmlCtxtReadIO(s->parserContext, gzInputRead, gzInputClose, &in, fileName, nullptr,
                              s->parseOptions);
  // A cut-off file failed; only --recover shows what was read before the cut.
  if (in.truncated) {
    s->exitStatus = 4;
    if (doc != nullptr && !(s->parseOptions & XML_PARSE_RECOVER)) {
      xmlFreeDoc(doc);
      doc = nullptr;
    }
  }
  return doc;
}

xmlDoc *readHtmlDocument(LintState *s, const char *fileName) {
  if (s->appOptions & LINT_PUSH) return pushDocument(s, fileName, true);
  if (strcmp(fileName, "-") == 0)
    return htmlCtxtReadFd(s->parserContext, 0, "-", nullptr, s->htmlOptions);
  return htmlCtxtReadFile(s->parserContext, fileName, nullptr, s->htmlOptions);
}

void printXPathResult(LintState *s, xmlXPathObject *res) {
  const char *sep = s->xpathSeparator != nullptr ? s->xpathSeparator : "\n";
  switch (res->type) {
    case XPATH_UNDEFINED:
      fprintf(s->errorStream, "XPath Object is uninitialized\n");
      s->exitStatus = exitXPath;
      return;
    case XPATH_NODESET: {
      xmlNodeSet *set = res->nodesetval;
      if (set == nullptr || set->nodeNr <= 0) {
        s->exitStatus = exitXPathEmpty;
        if (!(s->appOptions & LINT_QUIET)) fprintf(s->errorStream, "XPath set is empty\n");
        return;
      }
      xmlOutputBuffer *buf = xmlOutputBufferCreateFile(stdout, nullptr);
      if (buf == nullptr) {
        s->exitStatus = exitMemory;
        return;
      }
      for (int i = 0; i < set->nodeNr; i++) {
        xmlNodeDumpOutput(buf, nullptr, set->nodeTab[i], 0, 0, nullptr);
        // the first byte of the separator: its terminating zero for --xpath0
        xmlOutputBufferWrite(buf, 1, sep);
      }
      if (xmlOutputBufferClose(buf) < 0) {
        fprintf(s->errorStream, "Can't write data\n");
        s->exitStatus = exitOutput;
        clearerr(stdout);  // reported here, not again at the end
      }
      return;
    }
    case XPATH_BOOLEAN:
      printf(res->boolval ? "true%s" : "false%s", sep);
      return;
    case XPATH_NUMBER:
      switch (xmlXPathIsInf(res->floatval)) {
        case 1: printf("Infinity%s", sep); return;
        case -1: printf("-Infinity%s", sep); return;
        default: break;
      }
      if (xmlXPathIsNaN(res->floatval)) printf("NaN%s", sep);
      else printf("%0g%s", res->floatval, sep);
      return;
    case XPATH_STRING:
      printf("%s%s", reinterpret_cast<const char *>(res->stringval), sep);
      return;
    case XPATH_USERS:
    case XPATH_XSLT_TREE:
      break;
  }
  fprintf(s->errorStream, "XPath object of unexpected type\n");
  s->exitStatus = exitXPath;
}

namespace {

// Shown for the generated document, which has no file name.
const char *shownName(const char *fileName) { return fileName != nullptr ? fileName : "(null)"; }

// The --auto document: <info>abc</info>.  None (status 9) when it cannot be
// built.
xmlDoc *autoDocument(LintState *s) {
  xmlDoc *doc = xmlNewDoc(BAD_CAST "1.0");
  if (doc == nullptr) {
    s->exitStatus = exitMemory;
    return nullptr;
  }
  xmlNode *root = xmlNewDocNode(doc, nullptr, BAD_CAST "info", nullptr);
  if (root == nullptr) {
    xmlFreeDoc(doc);
    s->exitStatus = exitMemory;
    return nullptr;
  }
  if (xmlNodeSetContent(root, BAD_CAST "abc") < 0) {
    xmlFreeNode(root);
    xmlFreeDoc(doc);
    s->exitStatus = exitMemory;
    return nullptr;
  }
  xmlDocSetRootElement(doc, root);
  return doc;
}

// True when the document has a DTD with something declared in it (an empty
// DOCTYPE whose external subset could not be loaded declares nothing).
bool hasDtd(const xmlDoc *doc) {
  if (doc->extSubset != nullptr) return true;
  const xmlDtd *in = doc->intSubset;
  return in != nullptr && (in->notations != nullptr || in->elements != nullptr ||
                           in->attributes != nullptr || in->entities != nullptr);
}

// Reads the file of this pass and records what the parser reported.
xmlDoc *obtainDocument(LintState *s, const char *fileName) {
  if (s->appOptions & LINT_HTML) return readHtmlDocument(s, fileName);
  xmlDoc *doc = readXmlDocument(s, fileName);
  if (doc == nullptr) {
    const xmlError *err = xmlCtxtGetLastError(s->parserContext);
    s->exitStatus = err != nullptr && err->code == XML_ERR_NO_MEMORY ? exitMemory : exitUnread;
    return nullptr;
  }
  int status = xmlCtxtGetStatus(s->parserContext);
  if (s->parseOptions & XML_PARSE_DTDVALID) {
    // no DTD at all means nothing was valid, as the streaming reader says
    if ((status & XML_STATUS_DTD_VALIDATION_FAILED) || !hasDtd(doc)) s->exitStatus = exitInvalid;
  }
  if ((s->appOptions & LINT_STRICT_NS) && (status & XML_STATUS_NOT_NS_WELL_FORMED))
    s->exitStatus = exitUnread;
  return doc;
}

// Keeps the internal subset known to the document but out of its children,
// so it is freed with the document but not serialised.
void dropDtd(xmlDoc *doc) {
  xmlDtd *dtd = xmlGetIntSubset(doc);
  if (dtd == nullptr) return;
  xmlUnlinkNode(reinterpret_cast<xmlNode *>(dtd));
  doc->intSubset = dtd;
}

// Returns -1 when the pass must go straight to the free step.
int processXInclude(LintState *s, xmlDoc *doc) {
  if (stepTiming(s)) timerStart(s);
  xmlXIncludeCtxt *xctxt = xmlXIncludeNewContext(doc);
  if (xctxt == nullptr) {
    s->exitStatus = exitMemory;
    return -1;
  }
  xmlXIncludeSetResourceLoader(xctxt, lintResourceLoader, s);
  xmlXIncludeSetFlags(xctxt, s->parseOptions);
  if (xmlXIncludeProcessNode(xctxt, reinterpret_cast<xmlNode *>(doc)) < 0) s->exitStatus = exitUsage;
  xmlXIncludeFreeContext(xctxt);
  if (stepTiming(s)) timerReport(s, "Xinclude processing");
  return 0;
}

void evaluateXPath(LintState *s, xmlDoc *doc) {
  xmlXPathOrderDocElems(doc);
  xmlXPathContext *xctxt = xmlXPathNewContext(doc);
  if (xctxt == nullptr) {
    s->exitStatus = exitMemory;
    return;
  }
  xmlXPathCompExpr *comp = xmlXPathCtxtCompile(xctxt, BAD_CAST s->xpathExpr);
  if (comp == nullptr) {
    fprintf(s->errorStream, "XPath compilation failure\n");
    s->exitStatus = exitXPath;
    xmlXPathFreeContext(xctxt);
    return;
  }
  xctxt->node = reinterpret_cast<xmlNode *>(doc);
  xmlXPathObject *res = xmlXPathCompiledEval(comp, xctxt);
  if (res == nullptr) {
    fprintf(s->errorStream, "XPath evaluation failure\n");
    s->exitStatus = exitXPath;
  } else {
    printXPathResult(s, res);
    xmlXPathFreeObject(res);
  }
  xmlXPathFreeCompExpr(comp);
  xmlXPathFreeContext(xctxt);
}

// The copy test: the document is replaced by its copy.  Returns the copy,
// or none (status 9, original freed) when it could not be made.
xmlDoc *copyDocument(LintState *s, xmlDoc *doc) {
  bool timing = (s->appOptions & LINT_TIMING) != 0;
  if (timing) timerStart(s);
  xmlDoc *copy = xmlCopyDoc(doc, 1);
  if (copy == nullptr) {
    s->exitStatus = exitMemory;
    xmlFreeDoc(doc);
    return nullptr;
  }
  if (timing) {
    timerReport(s, "Copying");
    timerStart(s);
  }
  xmlFreeDoc(doc);
  if (timing) timerReport(s, "Freeing original");
  return copy;
}

void insertionTest(LintState *s, xmlDoc *doc) {
  xmlNode *node = doc->children;
  while (node != nullptr && !(node->type == XML_ELEMENT_NODE && node->children != nullptr))
    node = node->next;
  if (node == nullptr) return;
  const xmlChar *names[256];
  int n = xmlValidGetValidElements(node->last, nullptr, names, 256);
  if (n < 0) {
    fprintf(s->errorStream, "could not get valid list of elements\n");
  } else if (n == 0) {
    fprintf(s->errorStream, "No element can be inserted under root\n");
  } else {
    fprintf(s->errorStream, "%d element types can be inserted under root:\n", n);
    for (int i = 0; i < n; i++) fprintf(s->errorStream, "%s\n", reinterpret_cast<const char *>(names[i]));
  }
}

// Writes every byte to standard output.  Returns 0, or -1 on a write error.
int writeAll(const xmlChar *data, size_t size) {
  fflush(stdout);  // keep the order of what went out through the stream
  while (size > 0) {
    int64_t n = plat::writeFd(1, data, size);
    if (n <= 0) return -1;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

void saveCanonical(LintState *s, xmlDoc *doc) {
  int a = s->appOptions;
  int mode = (a & LINT_C14N) ? XML_C14N_1_0 : (a & LINT_C14N11) ? XML_C14N_1_1 : XML_C14N_EXCLUSIVE_1_0;
  xmlChar *result = nullptr;
  int size = xmlC14NDocDumpMemory(doc, nullptr, mode, nullptr, 1, &result);
  if (size < 0) {
    fprintf(s->errorStream, "Failed to canonicalize\n");
    s->exitStatus = exitOutput;
  } else if (writeAll(result, static_cast<size_t>(size)) < 0) {
    fprintf(s->errorStream, "Can't write data\n");
    s->exitStatus = exitOutput;
  }
  if (result != nullptr) xmlFree(result);
}

// libxml2 write callback onto the descriptor held in the context.  Returns
// the length, or -1 on a write error.
int fdWriteCallback(void *context, const char *buffer, int length) {
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(context));
  for (int done = 0; done < length;) {
    int64_t n = plat::writeFd(fd, buffer + done, static_cast<size_t>(length - done));
    if (n <= 0) return -1;
    done += static_cast<int>(n);
  }
  return length;
}

// The save context of the run's output: gzip through zlib, an open
// descriptor (fd), a file libxml2 opens by name (path) or standard output.
// None when it cannot be made.
xmlSaveCtxt *openSaveContext(LintState *s, const char *path, int fd, int options) {
  fflush(stdout);  // what went out through the stream comes first
  if (s->appOptions & LINT_COMPRESS) {
    gzFile h = openGzOutput(fd);
    if (h == nullptr) return nullptr;
    xmlSaveCtxt *save = xmlSaveToIO(gzWriteCallback, gzCloseCallback, h, s->outputEncoding, options);
    // the handle is the library's only once a save context holds it
    if (save == nullptr) gzclose(h);
    return save;
  }
  // not xmlSaveToFd: its buffer leaks when an allocation is refused
  if (fd >= 0)
    return xmlSaveToIO(fdWriteCallback, nullptr, reinterpret_cast<void *>(static_cast<intptr_t>(fd)),
                       s->outputEncoding, options);
  if (path != nullptr) return xmlSaveToFilename(path, s->outputEncoding, options);
  return xmlSaveToFd(1, s->outputEncoding, options);
}

// Writes the document.  Returns 0, or -1 when any part of the save failed.
int saveTo(LintState *s, xmlDoc *doc, const char *path, int fd, int options) {
  xmlSaveCtxt *save = openSaveContext(s, path, fd, options);
  if (save == nullptr) return -1;
  if (s->indentString != nullptr) xmlSaveSetIndentString(save, s->indentString);
  long written = xmlSaveDoc(save, doc);
  // the final flush and close can fail too: a full disk shows up there
  if (xmlSaveFinish(save) != XML_ERR_OK || written < 0) return -1;
  return 0;
}

void saveDocument(LintState *s, xmlDoc *doc) {
  int options = s->formatStyle == 1 ? XML_SAVE_FORMAT : s->formatStyle == 2 ? XML_SAVE_WSNONSIG : 0;
  if (s->appOptions & LINT_XMLOUT) options |= XML_SAVE_AS_XML;
  int r;
  bool compress = (s->appOptions & LINT_COMPRESS) != 0;
  if (s->outputFile == nullptr || strcmp(s->outputFile, "-") == 0) {
    r = saveTo(s, doc, s->outputFile, -1, options);
  } else if (!compress && !savedAsNamed(s->outputFile)) {
    // libxml2 reads the name as a URI; zlib writes through the descriptor
    r = saveTo(s, doc, s->outputFile, -1, options);
  } else {
    plat::WholeFileSave file;
    int fd = file.open(s->outputFile);
    r = fd < 0 ? -1 : saveTo(s, doc, nullptr, fd, options);
    if (r == 0) r = file.commit();
  }
  if (r < 0) {
    fprintf(s->errorStream, "failed save to %s\n", s->outputFile != nullptr ? s->outputFile : "-");
    s->exitStatus = exitOutput;
  }
}

void serialise(LintState *s, xmlDoc *doc) {
  if (stepTiming(s)) timerStart(s);
  if (s->appOptions & (LINT_C14N | LINT_C14N11 | LINT_EXC_C14N)) saveCanonical(s, doc);
  else saveDocument(s, doc);
  if (stepTiming(s)) timerReport(s, "Saving");
}

// Validation against --dtdvalid or --dtdvalidfpi.  Returns -1 when the pass
// ends (the document is then freed).
int validateAgainstDtd(LintState *s, xmlDoc *doc, const char *fileName) {
  const char *dtdName = s->dtdValidUrl != nullptr ? s->dtdValidUrl : s->dtdValidFpi;
  if (stepTiming(s)) timerStart(s);
  xmlDtd *dtd;
  if (s->dtdValidUrl != nullptr) {
    dtd = xmlParseDTD(nullptr, BAD_CAST s->dtdValidUrl);
  } else {
    // the library loads nothing without a system identifier: the catalogs
    // give the one the public identifier names
    xmlChar *system = nullptr;
    if (!(s->parseOptions & XML_PARSE_NO_SYS_CATALOG)) system = xmlCatalogResolvePublic(BAD_CAST s->dtdValidFpi);
    dtd = xmlParseDTD(BAD_CAST s->dtdValidFpi, system);
    if (system != nullptr) xmlFree(system);
  }
  if (stepTiming(s)) timerReport(s, "Parsing DTD");
  if (dtd == nullptr) {
    fprintf(s->errorStream, "Could not parse DTD %s\n", dtdName);
    s->exitStatus = exitDtd;
    return 0;
  }
  xmlValidCtxt *vctxt = xmlNewValidCtxt();
  if (vctxt == nullptr) {
    s->exitStatus = exitMemory;
    xmlFreeDtd(dtd);
    xmlFreeDoc(doc);
    return -1;
  }
  if (stepTiming(s)) timerStart(s);
  if (xmlValidateDtd(vctxt, doc, dtd) == 0) {
    fprintf(s->errorStream, "Document %s does not validate against %s\n", shownName(fileName), dtdName);
    s->exitStatus = exitInvalid;
  }
  if (stepTiming(s)) timerReport(s, "Validating against DTD");
  xmlFreeValidCtxt(vctxt);
  xmlFreeDtd(dtd);
  return 0;
}

// --postvalid.  Returns -1 when the pass ends (the document is then freed).
int postValidate(LintState *s, xmlDoc *doc, const char *fileName) {
  xmlValidCtxt *vctxt = xmlNewValidCtxt();
  if (vctxt == nullptr) {
    s->exitStatus = exitMemory;
    xmlFreeDoc(doc);
    return -1;
  }
  if (stepTiming(s)) timerStart(s);
  if (xmlValidateDocument(vctxt, doc) == 0) {
    fprintf(s->errorStream, "Document %s does not validate\n", shownName(fileName));
    s->exitStatus = exitInvalid;
  }
  if (stepTiming(s)) timerReport(s, "Validating");
  xmlFreeValidCtxt(vctxt);
  return 0;
}

// Reports a schema validation result r for the file.
void reportSchemaResult(LintState *s, int r, const char *fileName) {
  if (r == 0) {
    if (!(s->appOptions & LINT_QUIET)) fprintf(s->errorStream, "%s validates\n", shownName(fileName));
  } else if (r > 0) {
    fprintf(s->errorStream, "%s fails to validate\n", shownName(fileName));
    s->exitStatus = exitInvalid;
  } else {
    fprintf(s->errorStream, "%s validation generated an internal error\n", shownName(fileName));
    s->exitStatus = exitInvalid;
  }
}

// Validation of the tree against a compiled schema, with the library's
// context functions of its kind.  Returns -1 when the pass ends (the
// document is then freed).
template <class Schema, class Ctxt>
int validateWith(LintState *s, xmlDoc *doc, const char *fileName, Schema *schema, Ctxt *(*create)(Schema *),
                 int (*validate)(Ctxt *, xmlDoc *), void (*release)(Ctxt *)) {
  if (stepTiming(s)) timerStart(s);
  Ctxt *vctxt = create(schema);
  if (vctxt == nullptr) {
    s->exitStatus = exitMemory;
    xmlFreeDoc(doc);
    return -1;
  }
  reportSchemaResult(s, validate(vctxt, doc), fileName);
  release(vctxt);
  if (stepTiming(s)) timerReport(s, "Validating");
  return 0;
}

// RELAX NG and XML Schema validation of the tree.  Returns -1 when the pass
// ends (the document is then freed).
int validateSchemas(LintState *s, xmlDoc *doc, const char *fileName) {
  if (s->relaxngSchema != nullptr &&
      validateWith(s, doc, fileName, s->relaxngSchema, xmlRelaxNGNewValidCtxt, xmlRelaxNGValidateDoc,
                   xmlRelaxNGFreeValidCtxt) < 0)
    return -1;
  if (s->xsdSchema != nullptr &&
      validateWith(s, doc, fileName, s->xsdSchema, xmlSchemaNewValidCtxt, xmlSchemaValidateDoc,
                   xmlSchemaFreeValidCtxt) < 0)
    return -1;
  return 0;
}

// Works on a parsed document: the shell, XPath, copy, insertion test or
// walker, serialisation, then DTD and schema validation.  Returns the
// document to free, or none when a step already freed it.
xmlDoc *treeSteps(LintState *s, xmlDoc *doc, const char *fileName) {
  if (s->appOptions & LINT_SHELL) {
    xmlXPathOrderDocElems(doc);
    runShell(doc, fileName, stdout);
    return doc;
  }
  if (s->xpathExpr != nullptr) evaluateXPath(s, doc);
  if (s->appOptions & LINT_COPY) {
    doc = copyDocument(s, doc);
    if (doc == nullptr) return nullptr;
  }
  if ((s->appOptions & LINT_INSERT) && !(s->appOptions & LINT_HTML)) insertionTest(s, doc);
  else if (s->appOptions & LINT_WALKER) walkDocument(s, doc);
  if (s->noOutput == 0) serialise(s, doc);
  if (s->dtdValidUrl != nullptr || s->dtdValidFpi != nullptr) {
    if (validateAgainstDtd(s, doc, fileName) < 0) return nullptr;
  } else if (s->appOptions & LINT_POSTVALID) {
    if (postValidate(s, doc, fileName) < 0) return nullptr;
  }
  if (validateSchemas(s, doc, fileName) < 0) return nullptr;
  return doc;
}

}  // namespace

void processDocument(LintState *s, const char *fileName) {
  if (stepTiming(s)) timerStart(s);
  xmlDoc *doc;
  if ((s->appOptions & LINT_AUTO) && fileName == nullptr) doc = autoDocument(s);
  else doc = obtainDocument(s, fileName);
  if (doc == nullptr) {
    if (s->exitStatus == exitOk) s->exitStatus = exitUsage;
    return;
  }
  if (stepTiming(s)) timerReport(s, "Parsing");
  if (s->appOptions & LINT_DROPDTD) dropDtd(doc);
  if ((s->appOptions & LINT_XINCLUDE) && processXInclude(s, doc) < 0) {
    // straight to the free step
  } else {
    doc = treeSteps(s, doc, fileName);
  }
  if (doc == nullptr) return;
  if (stepTiming(s)) timerStart(s);
  xmlFreeDoc(doc);
  if (stepTiming(s)) timerReport(s, "Freeing");
}
