/*
 * Defines the POSIX null device, path separator and catalog locations; the super catalog uses the
 * default path unless its macro is already defined.
 */
#include "values.h"

#ifndef TOLVANE_SGML_SUPER_CATALOG
#define TOLVANE_SGML_SUPER_CATALOG "/etc/sgml/catalog"
#endif

namespace plat {

const char *const nullDevice = "/dev/null";
const char pathSeparator = '/';
bool isPathSeparator(char c) { return c == '/'; }
const char *const defaultXmlCatalog = "file:///etc/xml/catalog";
const char *const defaultSgmlCatalog = "/etc/sgml/catalog";
const char *const sgmlSuperCatalog = TOLVANE_SGML_SUPER_CATALOG;

}  // namespace plat
