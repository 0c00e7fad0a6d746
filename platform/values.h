// Values that differ by platform.
#pragma once

namespace plat {

// Name of the null device, the sink that discards everything.
extern const char *const nullDevice;

// Separator between path components, and whether c separates components.
extern const char pathSeparator;
bool isPathSeparator(char c);

// Default catalogs of the XML tools.
extern const char *const defaultXmlCatalog;
extern const char *const defaultSgmlCatalog;

// The SGML super catalog that lists the installed SGML catalogs.  A build
// setting can point it elsewhere (tests use a scratch file).
extern const char *const sgmlSuperCatalog;

}  // namespace plat
