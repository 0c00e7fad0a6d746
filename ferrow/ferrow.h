// ferrow: checks XML documents for well-formedness with Expat and writes,
// per input, canonical XML, a copy or a meta-XML trace of the parse events.
// The records every part shares: the settings of a run, its flags and exit
// statuses.  Each file's functions are declared in the header of its name.
#pragma once
#include <expat.h>

#include <cstdio>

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
