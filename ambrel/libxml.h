// The libxml2 headers the catalog tool uses.  The per-catalog calls (SGML
// catalogs, dumps of one catalog) are marked deprecated by the library but
// remain its only interface for them, so the marks are switched off here.
#pragma once

#ifndef XML_DEPRECATED
#define XML_DEPRECATED
#endif

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlversion.h>

namespace ambrel {

// The library's text type for a C string.
inline const xmlChar *X(const char *text) { return reinterpret_cast<const xmlChar *>(text); }

// Prints a lookup result on its own line and frees it; returns false when
// there is none.
bool printResult(xmlChar *result);

}  // namespace ambrel
