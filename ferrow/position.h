// Where the parser is, in 64-bit numbers whatever expat generation is linked:
// from 2.9.0 the headers offer 64-bit position functions and deprecate the old
// ones; before, the old ones are widened by XML_LARGE_SIZE at build time.
#pragma once

#include <expat.h>

#include <cstdint>

#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 9)
#define FERROW_EXPAT_POSITION64 1
#endif

inline unsigned long long position_line(XML_Parser parser) {
#ifdef FERROW_EXPAT_POSITION64
  return XML_GetCurrentLineNumber64(parser);
#else
  return XML_GetCurrentLineNumber(parser);
#endif
}

inline unsigned long long position_column(XML_Parser parser) {
#ifdef FERROW_EXPAT_POSITION64
  return XML_GetCurrentColumnNumber64(parser);
#else
  return XML_GetCurrentColumnNumber(parser);
#endif
}

inline long long position_byte_index(XML_Parser parser) {
#ifdef FERROW_EXPAT_POSITION64
  return XML_GetCurrentByteIndex64(parser);
#else
  return XML_GetCurrentByteIndex(parser);
#endif
}

inline unsigned long long position_byte_count(XML_Parser parser) {
#ifdef FERROW_EXPAT_POSITION64
  return XML_GetCurrentByteCount64(parser);
#else
  return static_cast<unsigned long long>(XML_GetCurrentByteCount(parser));
#endif
}
