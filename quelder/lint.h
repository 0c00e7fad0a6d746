// The run state of quelder, which every mode shares: its switches, exit
// statuses and the record passed to every operation.  Each file's functions
// are declared in the header of the same name.
#pragma once
#include <cstdint>
#include <cstdio>

#include <libxml/parser.h>
#include <libxml/pattern.h>
#include <libxml/relaxng.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

// Values of LintState::exitStatus; the last failure of the run decides.
enum LintExit : int {
  exitOk = 0,
  exitUsage = 1,        // usage or unclassified failure
  exitDtd = 2,          // a DTD could not be parsed
  exitInvalid = 3,      // validation failed
  exitUnread = 4,       // a document could not be opened or read
  exitSchema = 5,       // a schema failed to compile
  exitOutput = 6,       // saving or canonicalising failed
  exitPattern = 7,      // a pattern failed to compile
  exitMemory = 9,       // out of memory (8 is not used)
  exitXPath = 10,       // XPath compilation or evaluation failed
  exitXPathEmpty = 11,  // the XPath result is an empty node set
};

// Bits of LintState::appOptions, the tool's own switches.
enum LintFlag : int {
  LINT_SAX = 1 << 0,
  LINT_SHELL = 1 << 1,
  LINT_DEBUG = 1 << 2,
  LINT_COPY = 1 << 3,
  LINT_COMPRESS = 1 << 4,
  LINT_C14N = 1 << 5,
  LINT_C14N11 = 1 << 6,
  LINT_EXC_C14N = 1 << 7,
  LINT_POSTVALID = 1 << 8,
  LINT_INSERT = 1 << 9,
  LINT_HTML = 1 << 10,
  LINT_XMLOUT = 1 << 11,
  LINT_PUSH = 1 << 12,
  // bit 13 is unused
  LINT_XINCLUDE = 1 << 14,
  LINT_QUIET = 1 << 15,
  LINT_TIMING = 1 << 16,
  LINT_AUTO = 1 << 17,
  LINT_DROPDTD = 1 << 18,
  LINT_STREAM = 1 << 19,
  LINT_WALKER = 1 << 20,
  LINT_CATALOGS = 1 << 21,
  LINT_NOCATALOGS = 1 << 22,
  LINT_LOAD_TRACE = 1 << 23,
  LINT_STRICT_NS = 1 << 24,
};

constexpr int LINT_MAX_PATHS = 64;

// A wall-clock reading of the timing helpers.
struct LintTime {
  long seconds;
  long microseconds;
};

// One record per run, passed to every operation; also the user data of the
// SAX handlers and the context of the resource loader.
struct LintState {
  FILE *errorStream;
  xmlParserCtxt *parserContext;  // context of the file being processed
  int versionShown;
  uint32_t maxMemory;            // --maxmem; 0 means no accounting
  int noOutput;                  // non-zero suppresses serialisation
  const char *outputFile;        // none means standard output
  const char *outputEncoding;
  const char *indentString;      // QUELDER_INDENT
  int formatStyle;               // 0 none, 1 format, 2 whitespace inside tags
  const char *dtdValidUrl;
  const char *dtdValidFpi;
  const char *relaxngFile;
  xmlRelaxNG *relaxngSchema;
  const char *schemaFile;
  xmlSchema *xsdSchema;
  int repeatCount;
  int htmlOptions;               // HTML_PARSE_* bits
  int exitStatus;                // the last failure's code
  const char *patternText;
  xmlPattern *compiledPattern;
  xmlStreamCtxt *patternStream;
  const char *xpathExpr;
  const char *xpathSeparator;    // "\n" for --xpath, "" for --xpath0
  int parseOptions;              // XML_PARSE_* bits
  int appOptions;                // LintFlag bits
  uint32_t maxAmplification;     // 0 means the library default
  xmlChar *paths[LINT_MAX_PATHS];  // --path directories
  int pathCount;
  LintTime timerBegin;
  LintTime timerEnd;
};
