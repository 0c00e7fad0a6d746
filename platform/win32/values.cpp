/*
 * Constants for Windows paths and catalog locations; a build may predefine the super catalog's.
 */
#include "values.h"

#ifndef TOLVANE_SGML_SUPER_CATALOG
#define TOLVANE_SGML_SUPER_CATALOG "C:/Tolvane/etc/sgml/catalog"
#endif

namespace plat {

const char *const nullDevice = "NUL";
const char pathSeparator = '\\';
// Win32 takes either slash in ordinary paths, so both count as separators.
bool isPathSeparator(char c) { return c == '\\' || c == '/'; }
const char *const defaultXmlCatalog = "file://C:/Tolvane/etc/xml/catalog";
const char *const defaultSgmlCatalog = "C:/Tolvane/etc/sgml/catalog";
const char *const sgmlSuperCatalog = TOLVANE_SGML_SUPER_CATALOG;

}  // namespace plat
