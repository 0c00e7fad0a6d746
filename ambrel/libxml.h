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
