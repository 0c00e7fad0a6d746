// quelder's --path splitting and the printing of XPath results (--xpath and
// --xpath0).  The input: the --path text, a zero byte, the expression, a
// zero byte, then optionally a document and a zero byte (else a sample).
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

#include "common.h"
#include "driver.h"
#include "loader.h"
#include "lint.h"
#include "options.h"
#include "pipeline.h"
#include "xml_common.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::quietStdout();
  fuzz::quietXml();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  bool zeroSeparated = data[0] & 1;
  data++;
  size--;
  std::string paths = fuzz::text(data, size);
  size_t used = paths.size() < size ? paths.size() + 1 : size;
  std::string expr = fuzz::text(data + used, size - used);
  used += expr.size() < size - used ? expr.size() + 1 : size - used;

  LintState state{};
  initLintState(&state);
  state.errorStream = fuzz::nullStream();
  parsePaths(&state, paths.c_str());
  if (state.pathCount > LINT_MAX_PATHS) abort();
  for (int i = 0; i < state.pathCount; i++)
    if (!state.paths[i] || !state.paths[i][0]) abort();  // no empty entries

  state.xpathSeparator = zeroSeparated ? "" : "\n";
  const uint8_t *rest;
  size_t restSize;
  xmlDocPtr doc = fuzz::documentAndRest(data + used, size - used, &rest, &restSize);
  if (!doc) abort();
  xmlXPathOrderDocElems(doc);
  xmlXPathContextPtr ctxt = xmlXPathNewContext(doc);
  if (ctxt) {
    ctxt->node = xmlDocGetRootElement(doc);
    xmlXPathObjectPtr res = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(expr.c_str()), ctxt);
    if (res) {
      printXPathResult(&state, res);
      xmlXPathFreeObject(res);
    }
    xmlXPathFreeContext(ctxt);
  }
  xmlFreeDoc(doc);
  for (int i = 0; i < state.pathCount; i++) xmlFree(state.paths[i]);
  return 0;
}
