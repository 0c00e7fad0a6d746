// libxml2 set-up shared by the XML targets: the library's messages are
// dropped, and documents come from the input or a small built-in one.
#pragma once
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

inline void dropMessage(void *, const char *, ...) {}
inline void dropError(void *, const xmlError *) {}

inline void quietXml() {
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, dropMessage);
  xmlSetStructuredErrorFunc(nullptr, dropError);
}

// A document with namespaces, attributes, text, a comment and a PI.
inline constexpr char kSampleDocument[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r id ID #IMPLIED>]>\n"
    "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\" id=\"r1\" xml:base=\"http://x/\">"
    "<p:a k=\"v\">text &amp; more</p:a><!-- c --><?pi data?><b><![CDATA[x<y]]></b><c/></r>\n";

// Parses the input's bytes before the first zero byte as the document, or the
// sample when there is no zero byte or they do not parse; *rest is what
// follows.  Never reads a file or the network.
inline xmlDocPtr documentAndRest(const uint8_t *data, size_t size, const uint8_t **rest, size_t *restSize) {
  const void *nul = memchr(data, 0, size);
  xmlDocPtr doc = nullptr;
  *rest = data;
  *restSize = size;
  if (nul) {
    size_t n = static_cast<size_t>(static_cast<const uint8_t *>(nul) - data);
    doc = xmlReadMemory(reinterpret_cast<const char *>(data), static_cast<int>(n), "fuzz.xml", nullptr,
                        XML_PARSE_NONET | XML_PARSE_RECOVER);
    *rest = data + n + 1;
    *restSize = size - n - 1;
  }
  if (!doc)
    doc = xmlReadMemory(kSampleDocument, sizeof kSampleDocument - 1, "fuzz.xml", nullptr, XML_PARSE_NONET);
  return doc;
}

}  // namespace fuzz
