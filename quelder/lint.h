// The run state of quelder and the services every mode shares: option
// parsing, the driver, timing, the document readers, the zlib adaptors, the
// memory limit and the resource loader.
#pragma once
#include <cstdint>
#include <cstdio>

#include <libxml/parser.h>
#include <libxml/pattern.h>
#include <libxml/relaxng.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <zlib.h>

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

// ---- options and driver ----

// Sets every field to its default (the record must be zeroed or fresh).
void initLintState(LintState *state);

// The whole run; returns the process exit status.
int lintMain(int argc, char **argv);

// Applies the option table to the state.  Returns 0, or 1 when the run must
// end with status 1 (usage shown, or a bad numeric value reported).
int parseLintOptions(LintState *state, int argc, char **argv);

// 1 when the argument is an option that consumes the next argument.
int optionTakesValue(const char *arg);

// Reads a numeric option value (decimal digits only, all consumed) within
// [low, high] as a 64-bit number.  Prints the message and returns -1 on error.
int readLintNumber(FILE *err, const char *name, const char *value, uint64_t low,
                   uint64_t high, uint64_t *out);

// The names of the option table, in order (none past the end), and whether
// an argument names an option.
const char *lintOptionName(size_t index);
int isLintOption(const char *arg);

// Prints the option-combination warnings; changes nothing but repeatCount
// (forced to 1 with --shell).
void checkLintOptions(LintState *state);

void printVersion(FILE *stream, const char *programName);
void printUsage(FILE *stream, const char *programName);

// Timing helpers: timerReport prints the formatted message and
// " took N ms" with the time since timerStart.
void timerStart(LintState *state);
void timerReport(LintState *state, const char *format, ...) LIBXML_ATTR_FORMAT(2, 3);

// True when a step timer applies: --timing with a single pass.
bool stepTiming(const LintState *state);

// ---- document pipeline ----

// One pass of tree mode over a file (none: the --auto document).
void processDocument(LintState *state, const char *fileName);

// Read with the state's parser context; none when the read failed (the
// status is set for a file that cannot be opened).
xmlDoc *readXmlDocument(LintState *state, const char *fileName);
xmlDoc *readHtmlDocument(LintState *state, const char *fileName);

void printXPathResult(LintState *state, xmlXPathObject *result);

// Opens a file through zlib for reading ("-" is a duplicate of standard
// input, so closing the handle leaves descriptor 0 open).  None on failure.
gzFile openGzInput(const char *fileName);
// Opens a gzip output at level 9: the named file, or a duplicate of standard
// output for none or "-".  None on failure.
gzFile openGzOutput(const char *fileName);

// zlib adaptors for libxml2's I/O: the context is a gzFile.  The close
// callback serves both directions and returns 0 or -1.
int gzReadCallback(void *context, char *buffer, int length);
int gzWriteCallback(void *context, const char *buffer, int length);
int gzCloseCallback(void *context);

// A document's input for libxml2's I/O: a named file that is not gzip is
// read as it stands, without zlib's copy; gzip files and standard input go
// through zlib.  The callbacks own the context once given to libxml2.
struct DocumentInput {
  int (*read)(void *context, char *buffer, int length);
  int (*close)(void *context);
  void *context;
};
// False when the file cannot be opened.
bool openDocumentInput(const char *fileName, DocumentInput *input);

// ---- memory accounting and resource loading ----

// Replaces libxml2's allocator by counting wrappers refusing to go past limit.
void installMemoryLimit(int limit);
// 1 once a request was refused.
int memoryLimitExceeded();

void limitedFree(void *block);
void *limitedMalloc(size_t size);
void *limitedRealloc(void *block, size_t size);
char *limitedStrdup(const char *text);

// Adds the blank- or ";"-separated directories of text to state->paths.
void parsePaths(LintState *state, const char *text);

// The resource loader of every parser, reader and schema context; its
// context is the LintState.
xmlParserErrors lintResourceLoader(void *context, const char *url, const char *publicId,
                                   xmlResourceType type, xmlParserInputFlags flags,
                                   xmlParserInput **out);
