// ferrow: checks XML documents for well-formedness with Expat and writes,
// per input, canonical XML, a copy or a meta-XML trace of the parse events.
// Shared records of the driver (main.cpp, cmdline.cpp), the output writers
// (output.cpp) and the file input (input.cpp, codepage.cpp).
#pragma once
#include <expat.h>

#include "codepage.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Input flags.
enum InputFlags : unsigned {
  READ_WHOLE = 1u << 0,       // read a regular file whole
  FOLLOW_EXTERNAL = 1u << 1,  // load external entities
};

enum class OutputType { canonical, copy, meta, timing };

// Exit statuses.
enum ExitCode {
  EXIT_OK = 0,
  EXIT_INTERNAL = 1,    // parser creation, memory, reparse deferral
  EXIT_NOT_WELL_FORMED = 2,
  EXIT_OUTPUT = 3,      // an output file failed to open or to close
  EXIT_USAGE = 4,
};

constexpr int kDefaultReadSize = 32768;
// The parser's input buffer cannot grow past 2^30 bytes: a whole file above
// that is streamed instead.
constexpr long long kWholeFileLimit = 1LL << 30;
// Separator between namespace URI and local name in names from the parser.
constexpr char kNamespaceSeparator = '\1';

// The settings of one run, filled by the option scan.
struct Settings {
  unsigned input_flags;
  XML_ParamEntityParsing param_entity_parsing;
  bool windows_code_pages;
  OutputType output_type;
  bool namespaces;
  bool require_standalone;
  bool notations;
  bool keep_going;
  const char *output_dir;  // none: no output files
  const char *encoding;    // none: the document's own
  int read_size;
  float max_amplification;  // below 0: not given
  bool threshold_given;
  unsigned long long activation_threshold;
  bool reparse_deferral_off;
  int exit_code;
  int first_file;  // index of the first file word in argv; argc when none
};

// Owns a parser (or none).
class OwnedParser {
 public:
  explicit OwnedParser(XML_Parser p) : p_(p) {}
  OwnedParser(const OwnedParser &) = delete;
  OwnedParser &operator=(const OwnedParser &) = delete;
  ~OwnedParser() {
    if (p_) XML_ParserFree(p_);
  }
  XML_Parser get() const { return p_; }

 private:
  XML_Parser p_;
};

// ---- command line (cmdline.cpp)

enum class ParseCode { run, help, version, usage_error, bad_value };

void settings_defaults(Settings *s);
// Scans the arguments into *s.  For ParseCode::bad_value *message is the
// text to print with the system error text (errno is set).
ParseCode parse_command_line(Settings *s, int argc, char **argv, const char **message);
// The letters of the option table, in its order.
const char *option_letters();
// The most bytes that one streaming read may ask of the parser.
int max_read_size();
void print_usage(FILE *to, const char *argv0);
void print_version_info(const char *argv0);

// ---- output writers (output.cpp)

struct NotationRecord {
  char *name;
  char *system_id;  // or none
  char *public_id;  // or none
  NotationRecord *next;
};

struct AttributePair {
  const XML_Char *name;
  const XML_Char *value;
};

// The output block: large, so that the kernel sees few big writes.
constexpr size_t kOutputBlock = 1 << 18;

// One per input; the parser's user data.
struct WriterContext {
  FILE *out = nullptr;               // the output stream, or none
  char *doctype_name = nullptr;      // -N
  NotationRecord *notations = nullptr;  // -N, newest first
  int read_size = kDefaultReadSize;  // block size of the entity loaders
  std::vector<AttributePair> sorted;  // scratch for sorting attributes
  std::unique_ptr<char[]> block;     // output not yet handed to the stream
  size_t used = 0;
  int write_error = 0;               // errno of the first failed write
  // Meta output: the uri field of the parser whose base it was made from,
  // escaped once.  An entity's parser clears it when it is done, so that a
  // later parser at the same address never reuses it.
  const void *uri_parser = nullptr;
  const XML_Char *uri_base = nullptr;
  std::string uri_field;

  WriterContext() = default;
  WriterContext(const WriterContext &) = delete;
  WriterContext &operator=(const WriterContext &) = delete;
  ~WriterContext();
};

// Builds the output path for an input word (none for standard input).
// Returns a heap string, or none when memory runs out.
char *output_path(const char *dir, const char *word);
// Installs the handlers of the output type (the parser's user data must be
// ctx); meta output then writes its first line.
void install_output_handlers(XML_Parser parser, const Settings *s, WriterContext *ctx);
// Writes the last line of meta output and hands everything to the stream.
void finish_output(WriterContext *ctx, OutputType type);
// The handlers of -t: no-ops for the busiest events, so that timing runs
// still pay for a call.
void install_ignore_handlers(XML_Parser parser);
// Frees the stored notations and doctype name.
void forget_notations(WriterContext *ctx);

// ---- file input (input.cpp, codepage.cpp)

// Sets the parser's base to the input's name (none for standard input);
// ends the process with status 1 when memory runs out.
void set_input_base(XML_Parser parser, const char *name);
// Parses one input.  Returns 1 when it parsed to the end, 0 otherwise (the
// failure is reported).
int process_input(XML_Parser parser, const char *name, unsigned flags, int read_size);
void report_parse_error(XML_Parser parser, const char *name);
// Joins a system id to the directory of base.  Returns the path to use; when
// it had to be built, *buffer holds it and must be freed.
const char *resolve_entity_path(const char *base, const char *system_id, char **buffer);
int XMLCALL code_page_encoding(void *data, const XML_Char *name, XML_Encoding *info);
// Fills the byte table of a code page.  Returns 1, or 0 when it is declined.
int code_page_table(const plat::CodePage &page, int map[256]);

// Prints "what: <system error text>" on standard error.
void print_system_error(const char *what, int err);
// Checks that standard output was written; returns the status to exit with
// (a failed write never ends a run with 0).
int finish(int status);
// Prints the text (formatted) on standard error and ends the process.
[[noreturn]] void fatal(int status, const char *format, ...) __attribute__((format(printf, 2, 3)));
