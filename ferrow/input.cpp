// File input: reading a document whole or in blocks into the parser,
// reporting the first parse error, and loading external entities.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "ferrow.h"
#include "fs.h"
#include "input.h"
#include "output.h"
#include "position.h"
#include "report.h"

namespace {

// A descriptor this module opened; standard input is never closed.
class Input {
 public:
  Input(int fd, bool owned) : fd_(fd), owned_(owned) {}
  Input(const Input &) = delete;
  Input &operator=(const Input &) = delete;
  ~Input() {
    if (owned_ && fd_ >= 0) plat::closeFd(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

enum WholeResult { WHOLE_FAILED = 0, WHOLE_DONE = 1, WHOLE_TOO_LARGE = 2 };

/*
** Reads the file `name` whole into the parser's own buffer and parses it as
** the final piece.  Returns WHOLE_DONE when it parsed, WHOLE_FAILED when
** reading or parsing failed (reported), WHOLE_TOO_LARGE when the file does
** not fit the parser's buffer.
*/
int read_whole_file(XML_Parser parser, const char *name) {
  // Looked at before opening: opening a FIFO would wait for a writer.
  plat::FileStat st;
  if (plat::statPath(name, &st) == 0 && st.kind != plat::FileKind::regular) {
    fprintf(stderr, "%s: not a regular file\n", name);
    return WHOLE_FAILED;
  }
  Input in(plat::openFile(name, plat::openRead, 0), true);
  if (in.fd() < 0) {
    print_system_error(name, errno);
    return WHOLE_FAILED;
  }
  if (plat::statFd(in.fd(), &st) != 0) {
    print_system_error(name, errno);
    return WHOLE_FAILED;
  }
  if (st.kind != plat::FileKind::regular) {
    fprintf(stderr, "%s: not a regular file\n", name);
    return WHOLE_FAILED;
  }
  if (st.size > static_cast<uint64_t>(kWholeFileLimit)) return WHOLE_TOO_LARGE;
  int size = static_cast<int>(st.size);
  if (size > 0) {
    auto *buf = static_cast<char *>(XML_GetBuffer(parser, size));
    if (!buf) {
      fprintf(stderr, "%s: out of memory\n", name);
      return WHOLE_FAILED;
    }
    int got = 0;
    while (got < size) {
      int64_t n = plat::readFd(in.fd(), buf + got, static_cast<size_t>(size - got));
      if (n < 0) {
        print_system_error(name, errno);
        return WHOLE_FAILED;
      }
      if (n == 0) break;
      got += static_cast<int>(n);
    }
    if (got != size) {
      fprintf(stderr, "%s: read unexpected number of bytes\n", name);
      return WHOLE_FAILED;
    }
  }
  XML_Status done = size > 0 ? XML_ParseBuffer(parser, size, 1) : XML_Parse(parser, "", 0, 1);
  if (done == XML_STATUS_ERROR) {
    report_parse_error(parser, name);
    return WHOLE_FAILED;
  }
  return WHOLE_DONE;
}

/*
** Streams a file (none: standard input) through the parser's own buffer in
** blocks of read_size bytes.  Returns 1 when it parsed to the end, else 0.
*/
int parse_stream(XML_Parser parser, const char *name, int read_size) {
  const char *shown = name ? name : "STDIN";
  int fd = 0;
  if (name) {
    fd = plat::openFile(name, plat::openRead, 0);
    if (fd < 0) {
      print_system_error(name, errno);
      return 0;
    }
  } else {
    plat::setBinaryMode(stdin);
  }
  Input in(fd, name != nullptr);
  for (;;) {
    int want = read_size;
    void *buf = XML_GetBuffer(parser, want);
    // The buffer also holds the unparsed end of the previous block and some
    // context; near the parser's limit a smaller read still fits.
    while (!buf && want > 1 && XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
      want /= 2;
      buf = XML_GetBuffer(parser, want);
    }
    if (!buf) {
      fprintf(stderr, "%s: out of memory\n", name ? name : "ferrow");
      return 0;
    }
    int64_t n = plat::readFd(fd, buf, static_cast<size_t>(want));
    if (n < 0) {
      print_system_error(shown, errno);
      return 0;
    }
    if (XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
      report_parse_error(parser, shown);
      return 0;
    }
    if (n == 0) return 1;
  }
}

int parse_file(XML_Parser parser, const char *name, bool whole, int read_size) {
  if (!whole) return parse_stream(parser, name, read_size);
  int r = read_whole_file(parser, name);
  if (r != WHOLE_TOO_LARGE) return r == WHOLE_DONE;
  fprintf(stderr, "%s: file too large for memory-mapping, switching to streaming\n", name);
  return parse_stream(parser, name, read_size);
}

int read_size_of(XML_Parser parser) {
  return static_cast<WriterContext *>(XML_GetUserData(parser))->read_size;
}

// Parses an external entity with a parser of its own.  Returns 1 when it
// parsed, 0 so that the including document reports the failure.
int load_entity(XML_Parser parser, const XML_Char *context, const XML_Char *base, const XML_Char *system_id,
                bool whole) {
  if (!system_id) return XML_STATUS_ERROR;
  OwnedParser entity(XML_ExternalEntityParserCreate(parser, context, nullptr));
  if (!entity.get()) return XML_STATUS_ERROR;
  char *buffer = nullptr;
  const char *path = resolve_entity_path(base, system_id, &buffer);
  int ok = 0;
  if (XML_SetBase(entity.get(), path) == XML_STATUS_ERROR) fprintf(stderr, "%s: out of memory\n", path);
  else ok = parse_file(entity.get(), path, whole, read_size_of(parser));
  static_cast<WriterContext *>(XML_GetUserData(parser))->uri_parser = nullptr;
  free(buffer);
  return ok ? XML_STATUS_OK : XML_STATUS_ERROR;
}

int XMLCALL load_entity_whole(XML_Parser parser, const XML_Char *context, const XML_Char *base,
                              const XML_Char *system_id, const XML_Char *) {
  return load_entity(parser, context, base, system_id, true);
}

int XMLCALL load_entity_streamed(XML_Parser parser, const XML_Char *context, const XML_Char *base,
                                 const XML_Char *system_id, const XML_Char *) {
  return load_entity(parser, context, base, system_id, false);
}

}  // namespace

void set_input_base(XML_Parser parser, const char *name) {
  if (XML_SetBase(parser, name) == XML_STATUS_ERROR) fatal(EXIT_INTERNAL, "%s: out of memory", name);
}

int process_input(XML_Parser parser, const char *name, unsigned flags, int read_size) {
  bool whole = (flags & READ_WHOLE) != 0 && name != nullptr;
  if (flags & FOLLOW_EXTERNAL)
    XML_SetExternalEntityRefHandler(parser, whole ? load_entity_whole : load_entity_streamed);
  return parse_file(parser, name, whole, read_size);
}

void report_parse_error(XML_Parser parser, const char *name) {
  XML_Error code = XML_GetErrorCode(parser);
  const XML_LChar *text = XML_ErrorString(code);
  if (!text) {
    fprintf(stderr, "%s: (unknown message %u)\n", name, static_cast<unsigned>(code));
    return;
  }
  printf("%s:%llu:%llu: %s\n", name, position_line(parser), position_column(parser), text);
}

/*
** A relative system id is taken relative to the directory of the base (the
** part up to its last slash, or failing that its last backslash).  Absolute
** ids, ids with a drive letter and ids without a base are used as they are.
*/
const char *resolve_entity_path(const char *base, const char *system_id, char **buffer) {
  *buffer = nullptr;
  if (!base || system_id[0] == '/' || system_id[0] == '\\') return system_id;
  char c = system_id[0];
  if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && system_id[1] == ':') return system_id;
  size_t bl = strlen(base), sl = strlen(system_id);
  if (bl > SIZE_MAX - sl - 2) return system_id;
  auto *path = static_cast<char *>(malloc(bl + sl + 2));
  if (!path) return system_id;
  const char *dir_end = base;
  if (const char *slash = strrchr(base, '/')) dir_end = slash + 1;
  if (const char *back = strrchr(dir_end, '\\')) dir_end = back + 1;
  size_t dl = static_cast<size_t>(dir_end - base);
  memcpy(path, base, dl);
  memcpy(path + dl, system_id, sl + 1);
  *buffer = path;
  return path;
}
