// The three SAX handler tables: which callbacks each carries, its magic, and
// which one the run's settings select.
#include <gtest/gtest.h>

#include <vector>

#include <libxml/parser.h>

#include "driver.h"
#include "sax.h"

namespace {

// The 27 callbacks from internalSubset to externalSubset, in the record's order.
std::vector<const void *> sharedCallbacks(const xmlSAXHandler &h) {
  // The callbacks have different function types, so each is cast to a plain pointer to fit in one
  // list that can be compared by position. The namespace callbacks and serror are left out because
  // the trace tables do not share the former, and the tests check these fields by name.
  return {reinterpret_cast<const void *>(h.internalSubset), reinterpret_cast<const void *>(h.isStandalone),
          reinterpret_cast<const void *>(h.hasInternalSubset),
          reinterpret_cast<const void *>(h.hasExternalSubset), reinterpret_cast<const void *>(h.resolveEntity),
          reinterpret_cast<const void *>(h.getEntity), reinterpret_cast<const void *>(h.entityDecl),
          reinterpret_cast<const void *>(h.notationDecl), reinterpret_cast<const void *>(h.attributeDecl),
          reinterpret_cast<const void *>(h.elementDecl), reinterpret_cast<const void *>(h.unparsedEntityDecl),
          reinterpret_cast<const void *>(h.setDocumentLocator), reinterpret_cast<const void *>(h.startDocument),
          reinterpret_cast<const void *>(h.endDocument), reinterpret_cast<const void *>(h.startElement),
          reinterpret_cast<const void *>(h.endElement), reinterpret_cast<const void *>(h.reference),
          reinterpret_cast<const void *>(h.characters), reinterpret_cast<const void *>(h.ignorableWhitespace),
          reinterpret_cast<const void *>(h.processingInstruction), reinterpret_cast<const void *>(h.comment),
          reinterpret_cast<const void *>(h.warning), reinterpret_cast<const void *>(h.error),
          reinterpret_cast<const void *>(h.fatalError), reinterpret_cast<const void *>(h.getParameterEntity),
          reinterpret_cast<const void *>(h.cdataBlock), reinterpret_cast<const void *>(h.externalSubset)};
}

TEST(QuelderSax, QuietTableHasNoCallbacks) {
  for (const void *cb : sharedCallbacks(saxQuietHandler)) EXPECT_EQ(cb, nullptr);
  EXPECT_EQ(saxQuietHandler.startElementNs, nullptr);
  EXPECT_EQ(saxQuietHandler.endElementNs, nullptr);
  EXPECT_EQ(saxQuietHandler.serror, nullptr);
  // The magic is set even with no callbacks. libxml looks at it to decide whether a table is of
  // the SAX2 kind, with the namespace fields in use.
  EXPECT_EQ(saxQuietHandler.initialized, XML_SAX2_MAGIC);
}

TEST(QuelderSax, TraceTablesShareTheSameHandlers) {
  std::vector<const void *> one = sharedCallbacks(saxTraceHandler1);
  std::vector<const void *> two = sharedCallbacks(saxTraceHandler2);
  // Stops the test if the list is not complete, before the loop relies on its length. In the
  // failure messages callback 0 is internalSubset and callback 26 is externalSubset.
  ASSERT_EQ(one.size(), 27u);
  for (size_t i = 0; i < one.size(); i++) {
    EXPECT_NE(one[i], nullptr) << "callback " << i;
    EXPECT_EQ(one[i], two[i]) << "callback " << i;
  }
  EXPECT_EQ(saxTraceHandler1.startElementNs, nullptr);
  EXPECT_EQ(saxTraceHandler1.endElementNs, nullptr);
  // Any value other than the magic marks a SAX1 table, so elements are reported through
  // startElement and endElement.
  EXPECT_EQ(saxTraceHandler1.initialized, 1u);
  EXPECT_NE(saxTraceHandler2.startElementNs, nullptr);
  EXPECT_NE(saxTraceHandler2.endElementNs, nullptr);
  EXPECT_EQ(saxTraceHandler2.initialized, XML_SAX2_MAGIC);
  for (const xmlSAXHandler *h : {&saxTraceHandler1, &saxTraceHandler2}) {
    // With no structured handler, libxml reports problems through the warning and error callbacks,
    // which the trace tables do carry.
    EXPECT_EQ(h->serror, nullptr);
    EXPECT_EQ(h->_private, nullptr);
  }
}

TEST(QuelderSax, SettingsSelectTheTable) {
  LintState s{};
  initLintState(&s);
  // A fresh record has neither XML_PARSE_SAX1 nor a noOutput count, and gets the SAX2 trace table.
  EXPECT_EQ(saxHandlerFor(&s), &saxTraceHandler2);
  s.parseOptions |= XML_PARSE_SAX1;
  EXPECT_EQ(saxHandlerFor(&s), &saxTraceHandler1);
  s.noOutput = 2;  // --xpath twice, or --noout with --xpath
  EXPECT_EQ(saxHandlerFor(&s), &saxQuietHandler);
  // The quiet table was chosen with the SAX1 bit set and is chosen again without it, so here
  // noOutput outweighs the parser bit.
  s.parseOptions &= ~XML_PARSE_SAX1;
  EXPECT_EQ(saxHandlerFor(&s), &saxQuietHandler);
}

}  // namespace
