// The command line of quelder: the option table, its three handlers, the
// numeric values, the combination warnings, the usage and version texts.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <libxml/HTMLparser.h>
#include <libxml/xmlversion.h>

#include "loader.h"
#include "options.h"
#include "values.h"

namespace {

// The identities of the options, one enum per argument kind, so that each
// handler switches over its own kind only.
enum class Flag {
  // An enumerator is stored as a plain int in its table row and cast back in parseLintOptions, so
  // the order here carries no meaning. A new one needs a row in optionTable to be reachable and a
  // case in applyFlag to have an effect.
  debug, shell, copy, recover, huge, noent, noenc, nsclean, nocdata, nodict, version, noout, html,
  nodefdtd, xmlout, loaddtd, dtdattr, valid, postvalid, insert, strictNamespace, dropdtd, quiet,
  timing, autoDoc, repeat, push, xinclude, noxincludenode, nofixupBaseUris, nowarning, pedantic,
  catalogs, nocatalogs, noblanks, format, compress, c14n, c14n11, excC14n, stream, walker, sax1,
  sax, nonet, nocompact, loadTrace, oldxml10,
};
// Options whose next argument is kept as text. Apart from path, which goes to parsePaths,
// applyText stores the pointer itself, so the argument strings must outlive the LintState fields
// that refer to them.
enum class Text {
  dtdvalid, dtdvalidfpi, output, encode, pattern, relaxng, schema, path, xpath, xpath0,
};
// Options whose next argument goes through readLintNumber. applyNumber sets the range of each, and
// a refused value ends the parse.
enum class Number {
  maxmem, pretty, maxAmpl,
};

// How a row's name may be written: with one or two dashes, or one dash only.
enum class Match { anyDashes, oneDash };
// What follows the option: nothing, a text, or a number.
enum class Arg { none, text, number };

// The id has a meaning only together with arg: 0 is Flag::debug, Text::dtdvalid or Number::maxmem.
// The opt overloads below keep the two fields in agreement, so rows should be built through them.
struct OptionRow {
  const char *name;  // without the dashes
  Match match;
  Arg arg;
  int id;  // a Flag, Text or Number, as arg says
};

// The enum type of the id selects the overload and with it the Arg, so a table row cannot pair a
// Text id with Arg::none.
constexpr OptionRow opt(const char *name, Flag id, Match m = Match::anyDashes) {
  return {name, m, Arg::none, static_cast<int>(id)};
}
// Arg::text makes parseLintOptions consume the following argument as well.
constexpr OptionRow opt(const char *name, Text id, Match m = Match::anyDashes) {
  return {name, m, Arg::text, static_cast<int>(id)};
}
// Arg::number also consumes the following argument, but unlike a text it can be refused and stop
// the parse.
constexpr OptionRow opt(const char *name, Number id, Match m = Match::anyDashes) {
  return {name, m, Arg::number, static_cast<int>(id)};
}

// Searched linearly in this order; the first match wins.
constexpr OptionRow optionTable[] = {
    opt("maxmem",            Number::maxmem),
    opt("debug",             Flag::debug),
    opt("shell",             Flag::shell),
    opt("copy",              Flag::copy),
    opt("recover",           Flag::recover),
    opt("huge",              Flag::huge),
    opt("noent",             Flag::noent),
    opt("noenc",             Flag::noenc),
    opt("nsclean",           Flag::nsclean),
    opt("nocdata",           Flag::nocdata),
    opt("nodict",            Flag::nodict),
    opt("version",           Flag::version),
    opt("noout",             Flag::noout),
    opt("html",              Flag::html),
    opt("nodefdtd",          Flag::nodefdtd),
    opt("xmlout",            Flag::xmlout),
    opt("loaddtd",           Flag::loaddtd),
    opt("dtdattr",           Flag::dtdattr),
    opt("valid",             Flag::valid),
    opt("postvalid",         Flag::postvalid),
    opt("dtdvalid",          Text::dtdvalid),
    opt("dtdvalidfpi",       Text::dtdvalidfpi),
    opt("insert",            Flag::insert),
    opt("strict-namespace",  Flag::strictNamespace),
    opt("dropdtd",           Flag::dropdtd),
    opt("quiet",             Flag::quiet),
    opt("timing",            Flag::timing),
    opt("auto",              Flag::autoDoc),
    opt("repeat",            Flag::repeat),
    opt("push",              Flag::push),
    opt("xinclude",          Flag::xinclude),
    opt("noxincludenode",    Flag::noxincludenode),
    opt("nofixup-base-uris", Flag::nofixupBaseUris),
    opt("nowarning",         Flag::nowarning),
    opt("pedantic",          Flag::pedantic),
    opt("catalogs",          Flag::catalogs),
    opt("nocatalogs",        Flag::nocatalogs),
    opt("noblanks",          Flag::noblanks),
    opt("o",                 Text::output, Match::oneDash),
    opt("output",            Text::output),
    opt("format",            Flag::format),
    opt("encode",            Text::encode),
    opt("pretty",            Number::pretty),
    opt("compress",          Flag::compress),
    opt("c14n",              Flag::c14n),
    opt("c14n11",            Flag::c14n11),
    opt("exc-c14n",          Flag::excC14n),
    opt("stream",            Flag::stream),
    opt("walker",            Flag::walker),
    opt("pattern",           Text::pattern),
    opt("sax1",              Flag::sax1),
    opt("sax",               Flag::sax),
    opt("relaxng",           Text::relaxng),
    opt("schema",            Text::schema),
    opt("nonet",             Flag::nonet),
    opt("nocompact",         Flag::nocompact),
    opt("load-trace",        Flag::loadTrace),
    opt("path",              Text::path),
    opt("xpath",             Text::xpath),
    opt("xpath0",            Text::xpath0),
    opt("oldxml10",          Flag::oldxml10),
    opt("max-ampl",          Number::maxAmpl),
};

// The row an argument names, or none.
const OptionRow *findOption(const char *arg) {
  // The argument must not be null. An empty one fails this test, so arg[1] is read only when there
  // is a character before it.
  if (arg[0] != '-') return nullptr;
  bool twoDashes = arg[1] == '-';
  // Both -noout and --noout leave the word noout. A bare - or -- leaves an empty word, and
  // ---noout leaves -noout; neither matches a row.
  const char *word = arg + (twoDashes ? 2 : 1);
  for (const OptionRow &row : optionTable) {
    // This is why -o is known and --o is not, while output can be written either way.
    if (twoDashes && row.match == Match::oneDash) continue;
    // The whole word has to match, so xpath0 is never taken for xpath, whatever the table order.
    // An abbreviation or a form such as --output=file is not found.
    if (strcmp(word, row.name) == 0) return &row;
  }
  return nullptr;
}

// The removal comes last, so a bit named in both arguments ends up cleared. With remove left at 0
// the mask keeps the whole word.
void setXml(LintState *s, int add, int remove = 0) {
  s->parseOptions = (s->parseOptions | add) & ~remove;
}

// The HTML parser has its own option word. Switches that concern both parsers set both words at
// once, since --html may come later on the command line than the switch.
void setHtml(LintState *s, int add, int remove = 0) {
  s->htmlOptions = (s->htmlOptions | add) & ~remove;
}

// Canonical XML is defined on a document whose entity references are replaced and whose default
// attributes are present, so the three canonical modes load the DTD and apply both.
constexpr int cOptions = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR;

// Applies an option without a value.
void applyFlag(LintState *s, Flag id, const char *programName) {
  // Each case only records a choice in the LintState; apart from --version, which prints at once,
  // nothing happens here. There is no default label, so a compiler that checks enum switches can
  // point out an enumerator without a case.
  switch (id) {
    case Flag::debug: s->appOptions |= LINT_DEBUG; break;
    case Flag::shell: s->appOptions |= LINT_SHELL; break;
    case Flag::copy: s->appOptions |= LINT_COPY; break;
    case Flag::recover: setXml(s, XML_PARSE_RECOVER); break;
    case Flag::huge: setXml(s, XML_PARSE_HUGE); setHtml(s, HTML_PARSE_HUGE); break;
    case Flag::noent: setXml(s, XML_PARSE_NOENT); break;
    case Flag::noenc: setXml(s, XML_PARSE_IGNORE_ENC); setHtml(s, HTML_PARSE_IGNORE_ENC); break;
    case Flag::nsclean: setXml(s, XML_PARSE_NSCLEAN); break;
    case Flag::nocdata: setXml(s, XML_PARSE_NOCDATA); break;
    case Flag::nodict: setXml(s, XML_PARSE_NODICT); break;
    // Printing does not end the parse: later arguments are still applied, and versionShown tells
    // the caller that the text has been given.
    case Flag::version:
      printVersion(s->errorStream, programName);
      s->versionShown = 1;
      break;
    case Flag::noout: s->noOutput = 1; break;
    case Flag::html: s->appOptions |= LINT_HTML; break;
    case Flag::nodefdtd: setHtml(s, HTML_PARSE_NODEFDTD); break;
    case Flag::xmlout: s->appOptions |= LINT_XMLOUT; break;
    case Flag::loaddtd: setXml(s, XML_PARSE_DTDLOAD); break;
    case Flag::dtdattr: setXml(s, XML_PARSE_DTDATTR); break;
    case Flag::valid: setXml(s, XML_PARSE_DTDVALID); break;
    // Validation after parsing needs the DTD in memory, hence the parser bit beside the tool's own
    // switch.
    case Flag::postvalid: s->appOptions |= LINT_POSTVALID; setXml(s, XML_PARSE_DTDLOAD); break;
    case Flag::insert: s->appOptions |= LINT_INSERT; break;
    case Flag::strictNamespace: s->appOptions |= LINT_STRICT_NS; break;
    case Flag::dropdtd: s->appOptions |= LINT_DROPDTD; break;
    case Flag::quiet: s->appOptions |= LINT_QUIET; break;
    case Flag::timing: s->appOptions |= LINT_TIMING; break;
    case Flag::autoDoc: s->appOptions |= LINT_AUTO; break;
    // Starting below 2, the first use gives 100, the second 1000 and the eighth 1000000000. With a
    // 32-bit int that exceeds INT_MAX / 10, which is 214748364, so the ninth use gives INT_MAX and
    // further ones leave it there.
    case Flag::repeat:
      // saturates, so that many --repeat never wrap to a negative count
      if (s->repeatCount < 2) s->repeatCount = 100;
      else s->repeatCount = s->repeatCount > INT_MAX / 10 ? INT_MAX : s->repeatCount * 10;
      break;
    case Flag::push: s->appOptions |= LINT_PUSH; break;
    case Flag::xinclude: s->appOptions |= LINT_XINCLUDE; setXml(s, XML_PARSE_XINCLUDE); break;
    // Includes what --xinclude sets, so the plain option need not be given too. As the bits are
    // only added, this one and --nofixup-base-uris can be combined in either order.
    case Flag::noxincludenode:
      s->appOptions |= LINT_XINCLUDE;
      setXml(s, XML_PARSE_XINCLUDE | XML_PARSE_NOXINCNODE);
      break;
    case Flag::nofixupBaseUris:
      s->appOptions |= LINT_XINCLUDE;
      setXml(s, XML_PARSE_XINCLUDE | XML_PARSE_NOBASEFIX);
      break;
    // Clears the pedantic bit, just as --pedantic clears the no-warning bit: of the two options
    // the later one wins for XML. The HTML word has no such counterpart here, so its no-warning
    // bit stays set even when --pedantic follows.
    case Flag::nowarning:
      setXml(s, XML_PARSE_NOWARNING, XML_PARSE_PEDANTIC);
      setHtml(s, HTML_PARSE_NOWARNING);
      break;
    case Flag::pedantic: setXml(s, XML_PARSE_PEDANTIC, XML_PARSE_NOWARNING); break;
    case Flag::catalogs: s->appOptions |= LINT_CATALOGS; break;
    case Flag::nocatalogs: s->appOptions |= LINT_NOCATALOGS; setXml(s, XML_PARSE_NO_SYS_CATALOG); break;
    case Flag::noblanks: setXml(s, XML_PARSE_NOBLANKS); setHtml(s, HTML_PARSE_NOBLANKS); break;
    // Blank text nodes are dropped while parsing, because the old indentation kept as text would
    // stand in the way of the new one. The style shares its field with --pretty, so the later of
    // the two decides it.
    case Flag::format:
      s->formatStyle = 1;
      setXml(s, XML_PARSE_NOBLANKS);
      setHtml(s, HTML_PARSE_NOBLANKS);
      break;
    case Flag::compress: s->appOptions |= LINT_COMPRESS; break;
    case Flag::c14n: s->appOptions |= LINT_C14N; setXml(s, cOptions); break;
    case Flag::c14n11: s->appOptions |= LINT_C14N11; setXml(s, cOptions); break;
    case Flag::excC14n: s->appOptions |= LINT_EXC_C14N; setXml(s, cOptions); break;
    case Flag::stream: s->appOptions |= LINT_STREAM; break;
    // Sets the same field as --noout, so the walker run does not serialise the tree.
    case Flag::walker: s->appOptions |= LINT_WALKER; s->noOutput = 1; break;
    case Flag::sax1: setXml(s, XML_PARSE_SAX1); break;
    case Flag::sax: s->appOptions |= LINT_SAX; break;
    case Flag::nonet: setXml(s, XML_PARSE_NONET); break;
    // Adds nothing and only clears, so it matters where the record started with the compact bits
    // set.
    case Flag::nocompact: setXml(s, 0, XML_PARSE_COMPACT); setHtml(s, 0, HTML_PARSE_COMPACT); break;
    case Flag::loadTrace: s->appOptions |= LINT_LOAD_TRACE; break;
    case Flag::oldxml10: setXml(s, XML_PARSE_OLD10); break;
  }
}

// Applies an option with a text value (none when it was the last argument).
void applyText(LintState *s, Text id, const char *value) {
  // The value may be null here, and it is stored as it comes. An option given twice keeps its last
  // value, except path, whose directories add up.
  switch (id) {
    // Naming a DTD, by URL here or by public identifier below, also turns on DTD loading in the
    // parser.
    case Text::dtdvalid: s->dtdValidUrl = value; setXml(s, XML_PARSE_DTDLOAD); break;
    case Text::dtdvalidfpi: s->dtdValidFpi = value; setXml(s, XML_PARSE_DTDLOAD); break;
    case Text::output: s->outputFile = value; break;
    case Text::encode: s->outputEncoding = value; break;
    case Text::pattern: s->patternText = value; break;
    // Entity references are substituted for both schema kinds, so that validation meets the
    // replaced content and not reference nodes in the tree.
    case Text::relaxng: s->relaxngFile = value; setXml(s, XML_PARSE_NOENT); break;
    case Text::schema: s->schemaFile = value; setXml(s, XML_PARSE_NOENT); break;
    case Text::path: parsePaths(s, value); break;
    // Raises the count that suppresses serialisation, where any non-zero value will do. Both XPath
    // options share one expression field, so the last of them decides the expression and the
    // separator together.
    case Text::xpath: s->noOutput++; s->xpathExpr = value; s->xpathSeparator = "\n"; break;
    case Text::xpath0: s->noOutput++; s->xpathExpr = value; s->xpathSeparator = ""; break;
  }
}

}  // namespace

// Returns null past the last row, so a caller can list the names by counting up from 0 without
// knowing the size of the table. The name comes without dashes.
const char *lintOptionName(size_t index) {
  return index < sizeof optionTable / sizeof optionTable[0] ? optionTable[index].name : nullptr;
}

// Gives the spelling a user would type: -o for the one-dash row and two dashes for the others,
// such as --output.
const char *lintOptionWord(size_t index) {
  // One buffer serves every call, so a result is overwritten by the next one and must be copied to
  // be kept; concurrent calls would clash. The longest name, nofixup-base-uris, takes 17
  // characters plus two dashes and the terminator, 20 of the 32 bytes.
  static char word[32];
  if (index >= sizeof optionTable / sizeof optionTable[0]) return nullptr;
  const OptionRow &row = optionTable[index];
  snprintf(word, sizeof word, "%s%s", row.match == Match::oneDash ? "-" : "--", row.name);
  return word;
}

// Accepts the same spellings as the parse itself, since both go through findOption.
int isLintOption(const char *arg) { return findOption(arg) != nullptr; }

// Reads a plain decimal number between low and high, both included. It returns 0 and fills *out,
// or prints one message and returns -1 with *out untouched. The name is used for the message
// alone.
int readLintNumber(FILE *err, const char *name, const char *value, uint64_t low,
                   uint64_t high, uint64_t *out) {
  // Happens when the option was the last argument, for which parseLintOptions passes null.
  if (value == nullptr) {
    fprintf(err, "%s: missing integer value\n", name);
    return -1;
  }
  // A minus sign gets its own message. strtoull would accept -5 and wrap it round to a huge
  // positive value.
  if (value[0] == '-') {
    fprintf(err, "%s: value not allowed: %s\n", name, value);
    return -1;
  }
  // strtoull alone would take blanks, a sign or an empty text
  if (value[0] < '0' || value[0] > '9') {
    fprintf(err, "%s: invalid integer: %s\n", name, value);
    return -1;
  }
  // strtoull reports overflow through errno but does not clear it on success, so an old ERANGE
  // would make a good value look out of range.
  errno = 0;
  char *end = nullptr;
  unsigned long long n = strtoull(value, &end, 10);
  // The whole text must be digits: 12k stops at the k and is refused. With base 10, 0x10 stops at
  // the x, while 010 is read as ten and not as octal.
  if (errno == EINVAL || *end != '\0') {
    fprintf(err, "%s: invalid integer: %s\n", name, value);
    return -1;
  }
  // A text such as 99999999999999999999 is above the 64-bit range; strtoull then returns its
  // largest value and sets ERANGE, which catches it even where high is that same value.
  if (errno == ERANGE || n < low || n > high) {
    fprintf(err, "%s: integer out of range: %s\n", name, value);
    return -1;
  }
  *out = n;
  return 0;
}

namespace {

// Applies a numeric option; returns -1 when the value was refused.
int applyNumber(LintState *s, Number id, const char *value) {
  uint64_t n = 0;
  // Each field is written only after its value passed, so a refused one leaves the earlier setting
  // in place.
  switch (id) {
    case Number::maxmem:
      // The ceiling is INT_MAX although the field is unsigned, because installMemoryLimit takes an
      // int. Zero is accepted and means no accounting.
      if (readLintNumber(s->errorStream, "maxmem", value, 0, INT_MAX, &n) < 0) return -1;
      s->maxMemory = static_cast<uint32_t>(n);
      return 0;
    case Number::pretty:
      // The range matches the three styles of formatStyle, so --pretty 0 undoes the style that an
      // earlier --format chose.
      if (readLintNumber(s->errorStream, "pretty", value, 0, 2, &n) < 0) return -1;
      s->formatStyle = static_cast<int>(n);
      return 0;
    case Number::maxAmpl:
      // Starts at 1 because 0 in the record stands for the library's default.
      if (readLintNumber(s->errorStream, "max-ampl", value, 1, UINT32_MAX, &n) < 0) return -1;
      s->maxAmplification = static_cast<uint32_t>(n);
      return 0;
  }
  return 0;
}

}  // namespace

// A second walk over the arguments needs this to step over values: in -o out.xml in.xml the first
// name belongs to -o and is no input file. An unknown option, or a plain file name, gives 0.
int optionTakesValue(const char *arg) {
  const OptionRow *row = findOption(arg);
  return row != nullptr && row->arg != Arg::none;
}

// Returns 0 when the whole line was taken in and 1 after a message. Options are applied as they
// are met, so on failure those before the bad one have already changed the record. Combinations
// are not judged here; checkLintOptions does that once the record is complete.
int parseLintOptions(LintState *s, int argc, char **argv) {
  if (argc <= 1) {
    printUsage(s->errorStream, argv[0]);
    return 1;
  }
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    // File names may stand between options and are merely passed over. A lone - counts as one too,
    // being the name for standard input.
    if (arg[0] != '-' || arg[1] == '\0') continue;  // a file name
    const OptionRow *row = findOption(arg);
    if (row == nullptr) {
      fprintf(s->errorStream, "Unknown option %s\n", arg);
      printUsage(s->errorStream, argv[0]);
      return 1;
    }
    const char *value = nullptr;
    // Advancing i keeps the value from being read as an option or a file in the next round. The
    // value is taken whatever it looks like: --output --noout saves to a file named --noout. For
    // the last argument value stays null.
    if (row->arg != Arg::none && i + 1 < argc) value = argv[++i];
    switch (row->arg) {
      // The cast is sound because opt stored the id and arg from the same enum.
      case Arg::none: applyFlag(s, static_cast<Flag>(row->id), argv[0]); break;
      case Arg::text: applyText(s, static_cast<Text>(row->id), value); break;
      case Arg::number:
        if (applyNumber(s, static_cast<Number>(row->id), value) < 0) return 1;
        break;
    }
  }
  return 0;
}

namespace {

// Only prints: a doubtful combination never stops the run or changes the exit status. The first
// name is the mode, as in --stream doesn't support --sax.
void warnUnsupported(LintState *s, const char *mode, const char *option) {
  fprintf(s->errorStream, "Warning: Option %s doesn't support %s\n", mode, option);
}

// For an option that has no effect unless another one is given with it.
void warnRequires(LintState *s, const char *option, const char *needed) {
  fprintf(s->errorStream, "Warning: Option %s requires %s\n", option, needed);
}

// The tree-mode features that neither --stream nor --sax can honour.
void warnTreeOnly(LintState *s, const char *mode) {
  // The conditions are evaluated from the record on entry, so the test is on the resulting state
  // and not on what was typed. Hence --xpath0 is reported as --xpath, as both fill xpathExpr, and
  // --pretty 0 gives no warning because the style is then 0.
  struct { bool on; const char *name; } const rows[] = {
      {(s->appOptions & LINT_AUTO) != 0, "--auto"},
      {(s->appOptions & LINT_DROPDTD) != 0, "--dropdtd"},
      {(s->appOptions & LINT_SHELL) != 0, "--shell"},
      {(s->appOptions & LINT_COPY) != 0, "--copy"},
      {s->xpathExpr != nullptr, "--xpath"},
      {(s->appOptions & LINT_WALKER) != 0, "--walker"},
      {(s->appOptions & LINT_INSERT) != 0, "--insert"},
      {s->dtdValidUrl != nullptr, "--dtdvalid"},
      {s->dtdValidFpi != nullptr, "--dtdvalidfpi"},
      {(s->appOptions & LINT_POSTVALID) != 0, "--postvalid"},
      {s->outputFile != nullptr, "--output"},
      {s->outputEncoding != nullptr, "--encode"},
      {s->formatStyle > 0, "--format or -pretty"},
      {(s->appOptions & LINT_COMPRESS) != 0, "--compress"},
      {(s->appOptions & LINT_XMLOUT) != 0, "--xmlout"},
      {(s->appOptions & LINT_C14N) != 0, "--c14n"},
      {(s->appOptions & LINT_C14N11) != 0, "--c14n11"},
      {(s->appOptions & LINT_EXC_C14N) != 0, "--exc-c14n"},
  };
  for (const auto &row : rows)
    if (row.on) warnUnsupported(s, mode, row.name);
}

// The XML-only parser options the HTML parser ignores, named by their bit.
void warnHtmlIgnores(LintState *s) {
  // Bits can come from other options than the one named. With --html --c14n the three bits of
  // cOptions produce warnings for --dtdattr, --loaddtd and --noent, and --postvalid brings up
  // --loaddtd.
  int o = s->parseOptions;
  struct { bool on; const char *name; } const rows[] = {
      {(o & XML_PARSE_DTDATTR) != 0, "--dtdattr"},
      {(o & XML_PARSE_DTDLOAD) != 0, "--loaddtd"},
      {s->maxAmplification != 0, "--max-ampl"},
      {(o & XML_PARSE_NOCDATA) != 0, "--nocdata"},
      {(o & XML_PARSE_NODICT) != 0, "--nodict"},
      {(o & XML_PARSE_NOENT) != 0, "--noent"},
      {(o & XML_PARSE_NONET) != 0, "--nonet"},
      {(o & XML_PARSE_NSCLEAN) != 0, "--nsclean"},
      {(o & XML_PARSE_OLD10) != 0, "--oldxml10"},
      {(o & XML_PARSE_PEDANTIC) != 0, "--pedantic"},
      {(o & XML_PARSE_DTDVALID) != 0, "--valid"},
      {(o & XML_PARSE_SAX1) != 0, "--sax1"},
  };
  // One line is printed per matching row, in table order, so several can follow from a single
  // command line.
  for (const auto &row : rows)
    if (row.on) warnUnsupported(s, "--html", row.name);
}

}  // namespace

// Meant to run after parseLintOptions, when the order of the arguments no longer matters. Apart
// from the repeat count it changes nothing and only warns.
void checkLintOptions(LintState *s) {
  int a = s->appOptions;
  const char *mode = nullptr;
  // An interactive shell is entered once, so this overrides --repeat wherever it stood on the
  // line.
  if (a & LINT_SHELL) s->repeatCount = 1;
  // These three pairs concern --stream alone; what it shares with --sax is left to warnTreeOnly.
  if (a & LINT_STREAM) {
    if (a & LINT_SAX) warnUnsupported(s, "--stream", "--sax");
    if (a & LINT_PUSH) warnUnsupported(s, "--stream", "--push");
    if (a & LINT_HTML) warnUnsupported(s, "--stream", "--html");
    mode = "--stream";
  }
  // Coming second, this replaces the mode when both were given. The shared warnings then appear
  // once, under --sax, after the line saying that --stream does not support it.
  if (a & LINT_SAX) {
    if (a & LINT_XINCLUDE) warnUnsupported(s, "--sax", "--xinclude");
    if (s->relaxngFile != nullptr) warnUnsupported(s, "--sax", "--relaxng");
    mode = "--sax";
  }
  if (mode != nullptr) warnTreeOnly(s, mode);
  // The pattern is accepted with either mode, so a single set bit of the two is enough to keep
  // this quiet.
  if (s->patternText != nullptr && !(a & (LINT_STREAM | LINT_WALKER)))
    warnRequires(s, "--pattern", "--stream or --walker");
  // The two branches are opposites: without --html, the options that need it are reported; with
  // it, the XML options it ignores.
  if (!(a & LINT_HTML)) {
    if (s->htmlOptions & HTML_PARSE_NODEFDTD) warnRequires(s, "--nodefdtd", "--html");
    if (a & LINT_XMLOUT) warnRequires(s, "--xmlout", "--html");
  } else {
    warnHtmlIgnores(s);
  }
}

namespace {

// The printed name carries its own trailing blank, which lets printVersion join the names without
// a separator.
struct Feature {
  const char *printed;
  xmlFeature asked;  // XML_WITH_NONE: printed without asking
};

// The order is the order of printing. Tree has no question attached and therefore always appears.
constexpr Feature featureTable[] = {
    {"Threads ", XML_WITH_THREAD},       {"Tree ", XML_WITH_NONE},
    {"Output ", XML_WITH_OUTPUT},        {"Push ", XML_WITH_PUSH},
    {"Reader ", XML_WITH_READER},        {"Patterns ", XML_WITH_PATTERN},
    {"Writer ", XML_WITH_WRITER},        {"SAXv1 ", XML_WITH_SAX1},
    {"DTDValid ", XML_WITH_VALID},       {"HTML ", XML_WITH_HTML},
    {"C14N ", XML_WITH_C14N},            {"Catalog ", XML_WITH_CATALOG},
    {"XPath ", XML_WITH_XPATH},          {"XPointer ", XML_WITH_XPTR},
    {"XInclude ", XML_WITH_XINCLUDE},    {"Iconv ", XML_WITH_ICONV},
    {"ICU ", XML_WITH_ICU},              {"ISO8859X ", XML_WITH_ISO8859X},
    {"Regexps Automata ", XML_WITH_REGEXP}, {"RelaxNG ", XML_WITH_RELAXNG},
    {"Schemas ", XML_WITH_SCHEMAS},      {"Schematron ", XML_WITH_SCHEMATRON},
    {"Modules ", XML_WITH_MODULES},      {"Debug ", XML_WITH_DEBUG},
    {"Zlib ", XML_WITH_ZLIB},
};

// The usage text after its first line; each entry is printed after a tab.
// The catalog lines are printed apart, as they name the platform's default.
constexpr const char *usageBefore[] = {
    "Parse the XML files and output the result of the parsing",
    "--version : display the version of the XML library used",
    "--shell : run a navigating shell",
    "--debug : show additional debug information",
    "--copy : used to test the internal copy implementation",
    "--recover : output what was parsable on broken XML documents",
    "--huge : remove any internal arbitrary parser limits",
    "--noent : substitute entity references by their value",
    "--noenc : ignore any encoding specified inside the document",
    "--noout : don't output the result tree",
    "--path 'paths': provide a set of paths for resources",
    "--load-trace : print trace of all external entities loaded",
    "--nonet : refuse to fetch DTDs or entities over network",
    "--nocompact : do not generate compact text nodes",
    "--valid : validate the document in addition to std well-formed check",
    "--postvalid : do a posteriori validation, i.e after parsing",
    "--dtdvalid URL : do a posteriori validation against a given DTD",
    "--dtdvalidfpi FPI : same but name the DTD with a Public Identifier",
    "--insert : ad-hoc test for valid insertions",
    "--strict-namespace : Return application failure if document has any namespace errors",
    "--quiet : be quiet when succeeded",
    "--timing : print some timings",
    "--repeat : repeat 100 times, for timing or profiling",
    "--dropdtd : remove the DOCTYPE of the input docs",
    "--html : use the HTML parser",
    "--nodefdtd : do not default HTML doctype",
    "--xmlout : force to use the XML serializer when using --html",
    "--push : use the push mode of the parser",
    "--maxmem nbbytes : limits memory allocation to nbbytes bytes",
    "--nowarning : do not emit warnings from parser/validator",
    "--noblanks : drop (ignorable?) blanks spaces",
    "--nocdata : replace cdata section with text nodes",
    "--nodict : create document without dictionary",
    "--pedantic : enable additional warnings",
    "--output file or -o file: save to a given file",
    "--format : reformat/reindent the output",
    "--encode encoding : output in the given encoding",
    "--pretty STYLE : pretty-print in a particular style",
    "                 0 Do not pretty print",
    "                 1 Format the XML content, as --format",
    "                 2 Add whitespace inside tags, preserving content",
    "--compress : turn on gzip compression of output",
    "--c14n : save in W3C canonical format v1.0 (with comments)",
    "--c14n11 : save in W3C canonical format v1.1 (with comments)",
    "--exc-c14n : save in W3C exclusive canonical format (with comments)",
    "--nsclean : remove redundant namespace declarations",
    "--catalogs : use SGML catalogs from $SGML_CATALOG_FILES",
    "             otherwise XML Catalogs starting from ",
};

// The doubled backslashes put a visible \n or \0 into the help for the XPath options, where a
// single one would break the line or cut the string short.
constexpr const char *usageAfter[] = {
    "--nocatalogs: deactivate all catalogs",
    "--auto : generate a small doc on the fly",
    "--xinclude : do XInclude processing",
    "--noxincludenode : same but do not generate XInclude nodes",
    "--nofixup-base-uris : do not fixup xml:base uris",
    "--loaddtd : fetch external DTD",
    "--dtdattr : loaddtd + populate the tree with inherited attributes ",
    "--stream : use the streaming interface to process very large files",
    "--walker : create a reader and walk though the resulting doc",
    "--pattern pattern_value : test the pattern support",
    "--relaxng schema : do RelaxNG validation against the schema",
    "--schema schema : do validation against the WXS schema",
    "--sax1: use the old SAX1 interfaces for processing",
    "--sax: do not build a tree but work just at the SAX level",
    "--oldxml10: use XML-1.0 parsing rules before the 5th edition",
    "--xpath expr: evaluate the XPath expression, results are separated by \\n, imply --noout",
    "--xpath0 expr: evaluate the XPath expression, results are separated by \\0, imply --noout",
    "--max-ampl value: set maximum amplification factor",
};

}  // namespace

// xmlParserVersion is a variable of the library, so it names the version in use at run time and
// not the one of the headers.
void printVersion(FILE *stream, const char *programName) {
  fprintf(stream, "%s: using libxml version %s\n", programName, xmlParserVersion);
  fprintf(stream, "   compiled with: ");
  // XML_WITH_NONE is tested first, so the library is never asked about that marker. The other
  // names depend on how the library was built.
  for (const Feature &f : featureTable)
    if (f.asked == XML_WITH_NONE || xmlHasFeature(f.asked)) fprintf(stream, "%s", f.printed);
  fprintf(stream, "\n");
}

// Serves both an empty command line and an unknown option; the caller picks the stream and decides
// the exit status.
void printUsage(FILE *stream, const char *programName) {
  fprintf(stream, "Usage : %s [options] XMLfiles ...\n", programName);
  // The lines are passed as arguments and not as the format, so a percent sign added to the help
  // text would print as it is.
  for (const char *line : usageBefore) fprintf(stream, "\t%s\n", line);
  // Completes the last entry of usageBefore, which breaks off after "starting from"; that entry
  // has to stay last, or the sentence falls apart.
  fprintf(stream, "\t         %s are activated by default\n", plat::defaultXmlCatalog);
  for (const char *line : usageAfter) fprintf(stream, "\t%s\n", line);
  fprintf(stream, "\n");
  fprintf(stream, "Libxml project home page: https://gitlab.gnome.org/GNOME/libxml2\n");
}
