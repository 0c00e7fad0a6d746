// The driver: one parser per input, configured from the settings, with the
// output file of -d opened before and closed (or removed) after parsing.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "cmdline.h"
#include "console.h"
#include "encoding.h"
#include "ferrow.h"
#include "fs.h"
#include "input.h"
#include "output.h"
#include "report.h"
#include "signals.h"

namespace {

using Identity = std::pair<uint64_t, uint64_t>;

// What the run must never overwrite: the inputs, and the outputs it kept.
struct Guard {
  std::set<Identity> inputs;
  std::set<Identity> written;
};

// An output file being written.
struct Output {
  char *path = nullptr;
  FILE *stream = nullptr;
  Identity id{};
  bool regular = false;  // a device or FIFO is written to, never removed

  Output() = default;
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;
  ~Output() {
    if (stream) fclose(stream);
    if (regular) plat::removeOnTermination(nullptr);
    free(path);
  }
};

int XMLCALL not_standalone(void *) { return 0; }

Identity identity_of(const plat::FileStat &st) { return {st.dev, st.ino}; }

void remember_inputs(Guard *g, const Settings *s, int argc, char **argv) {
  plat::FileStat st;
  if (s->first_file >= argc) {
    if (plat::statFd(0, &st) == 0) g->inputs.insert(identity_of(st));
    return;
  }
  for (int i = s->first_file; i < argc; i++)
    if (plat::statPath(argv[i], &st) == 0) g->inputs.insert(identity_of(st));
}

XML_Parser create_parser(const Settings *s) {
  XML_Parser p = s->namespaces ? XML_ParserCreateNS(s->encoding, kNamespaceSeparator)
                               : XML_ParserCreate(s->encoding);
  if (!p) fatal(EXIT_INTERNAL, "Could not instantiate parser: %s\n", strerror(errno));
  return p;
}

void configure_parser(XML_Parser p, const Settings *s) {
  if (s->max_amplification >= 0) {
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, s->max_amplification);
    XML_SetAllocTrackerMaximumAmplification(p, s->max_amplification);
  }
  if (s->threshold_given) {
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, s->activation_threshold);
    XML_SetAllocTrackerActivationThreshold(p, s->activation_threshold);
  }
  if (s->reparse_deferral_off && !XML_SetReparseDeferralEnabled(p, XML_FALSE))
    fatal(EXIT_INTERNAL, "Failed to disable reparse deferral: %s\n", strerror(EINVAL));
  if (s->require_standalone) XML_SetNotStandaloneHandler(p, not_standalone);
  XML_SetParamEntityParsing(p, s->param_entity_parsing);
}

/*
** Opens the output file of an input.  An existing file is truncated only
** once it is known to be neither an input of this run nor an output the run
** already wrote.  Returns 0, or -1 after reporting the failure.
*/
int open_output(Output *o, Guard *g, const Settings *s, const char *word) {
  o->path = output_path(s->output_dir, word);
  if (!o->path) fatal(EXIT_INTERNAL, "Could not allocate memory: %s\n", strerror(ENOMEM));
  int fd = plat::openFile(o->path, plat::openWrite | plat::openCreate, 0600);
  if (fd < 0) {
    print_system_error(o->path, errno);
    return -1;
  }
  plat::FileStat st;
  const char *refusal = nullptr;
  int err = 0;
  if (plat::statFd(fd, &st) != 0) err = errno;
  else if (g->inputs.count(identity_of(st))) refusal = "refusing to overwrite an input file";
  else if (g->written.count(identity_of(st))) refusal = "already written by this run, not overwritten";
  // an empty file is not truncated: on some file systems that alone makes
  // the close wait for the data to be written out
  else if (st.kind == plat::FileKind::regular && st.size != 0 && plat::truncateFd(fd, 0) != 0) err = errno;
  if (!err && !refusal) {
    o->stream = plat::streamFromFd(fd, "wb");
    if (!o->stream) err = errno;
  }
  if (err || refusal) {
    plat::closeFd(fd);
    if (refusal) fprintf(stderr, "%s: %s\n", o->path, refusal);
    else print_system_error(o->path, err);
    return -1;
  }
  o->id = identity_of(st);
  o->regular = st.kind == plat::FileKind::regular;
  // a run stopped half-way leaves no partial output behind
  if (o->regular) plat::removeOnTermination(o->path);
  // the writers hand over whole blocks of their own: one write each
  setvbuf(o->stream, nullptr, _IONBF, 0);
  return 0;
}

// Flushes and closes the output.  Returns 0, or -1 after reporting the
// failure: the error of the first write that failed (write_error), else
// that of the flush or the close.
int close_output(Output *o, int write_error) {
  int err = write_error;
  bool failed_before = ferror(o->stream) != 0;
  if (fflush(o->stream) != 0 && !err) err = errno;
  if (failed_before && !err) err = EIO;
  if (fclose(o->stream) != 0 && !err) err = errno;
  o->stream = nullptr;
  if (!err) return 0;
  print_system_error(o->path, err);
  return -1;
}

/*
** Checks one input (none: standard input) and writes its output.  Returns
** the input's status: 0, or the exit code its failure calls for.
*/
int check_input(const Settings *s, Guard *g, const char *word) {
  OwnedParser parser(create_parser(s));
  XML_Parser p = parser.get();
  configure_parser(p, s);
  WriterContext ctx;
  ctx.read_size = s->read_size;
  XML_SetUserData(p, &ctx);
  // before any output exists, so that its failure leaves nothing behind
  set_input_base(p, word);
  Output out;
  bool writing = s->output_type != OutputType::timing && s->output_dir;
  if (s->output_type == OutputType::timing) {
    install_ignore_handlers(p);
  } else if (writing) {
    if (open_output(&out, g, s, word) != 0) return EXIT_OUTPUT;
    ctx.out = out.stream;
    install_output_handlers(p, s, &ctx);
  }
  if (s->windows_code_pages) XML_SetUnknownEncodingHandler(p, code_page_encoding, nullptr);
  int parsed = process_input(p, word, s->input_flags, s->read_size);
  if (!writing) return parsed ? EXIT_OK : EXIT_NOT_WELL_FORMED;
  finish_output(&ctx, s->output_type);
  bool closed = close_output(&out, ctx.write_error) == 0;
  if (parsed && closed) {
    if (out.regular) g->written.insert(out.id);
    return EXIT_OK;
  }
  // say so when a partial output has to stay behind
  if (out.regular && plat::removeFile(out.path) != 0) print_system_error(out.path, errno);
  return closed ? EXIT_NOT_WELL_FORMED : EXIT_OUTPUT;
}

}  // namespace

int main(int argc, char **argv) {
  plat::guardStandardStreams();
  const char *argv0 = argc > 0 ? argv[0] : "ferrow";
  Settings s;
  settings_defaults(&s);
  const char *message = nullptr;
  switch (parse_command_line(&s, argc, argv, &message)) {
    case ParseCode::run: break;
    case ParseCode::help:
      print_usage(stderr, argv0);
      return finish(EXIT_OK);
    case ParseCode::version:
      print_version_info(argv0);
      return finish(EXIT_OK);
    case ParseCode::usage_error:
      print_usage(stderr, argv0);
      return finish(EXIT_USAGE);
    case ParseCode::bad_value:
      print_system_error(message, errno);
      return finish(EXIT_USAGE);
  }
  Guard guard;
  if (s.output_dir && s.output_type != OutputType::timing) remember_inputs(&guard, &s, argc, argv);
  bool has_files = s.first_file < argc;
  int count = has_files ? argc - s.first_file : 1;
  for (int k = 0; k < count; k++) {
    int status = check_input(&s, &guard, has_files ? argv[s.first_file + k] : nullptr);
    if (status != EXIT_OK) {
      s.exit_code = status;
      if (!s.keep_going) break;
    }
  }
  return finish(s.exit_code);
}
