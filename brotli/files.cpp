// Inputs and outputs: walking the input words, naming outputs, opening and
// closing files with the overwrite, removal and time-copy rules.
#include <cerrno>
#include <cstring>

#include "console.h"
#include "files.h"
#include "signals.h"

namespace brotli_tool {

RunState::~RunState() {
  if (input && input != stdin) fclose(input);
  if (output && output != stdout) fclose(output);
}

int64_t file_length(const char *path) {
  // A pipe has no length, and opening it here besides the open for reading
  // could drop what its writer sent in between.
  plat::FileStat st;
  if (plat::statPath(path, &st) == 0 && st.kind == plat::FileKind::fifo) return -1;
  FILE *f = fopen(path, "rb");
  if (!f) return -1;
  int64_t length = -1;
  if (plat::seek64(f, 0, SEEK_END) == 0) length = plat::tell64(f);
  fclose(f);
  return length;
}

const char *display_name(const char *path) { return path ? path : "con"; }

Naming derive_output_name(const char *word, const char *suffix, bool compressing, std::string *out) {
  const size_t suffix_length = strlen(suffix);
  if (compressing) {
    out->assign(word);
    out->append(suffix);
    return Naming::ok;
  }
  const char *component = word;
  if (const char *slash = strrchr(component, '/')) component = slash + 1;
  if (const char *backslash = strrchr(component, '\\')) component = backslash + 1;
  const size_t component_length = strlen(component);
  if (component_length <= suffix_length) return Naming::empty;
  if (strcmp(component + component_length - suffix_length, suffix) != 0) return Naming::mismatch;
  out->assign(word, strlen(word) - suffix_length);
  return Naming::ok;
}

bool next_input(RunState *r, const ToolSettings *s) {
  r->position++;
  r->input_length = -1;
  if (s->inputs_named == 0) {
    if (r->position > 1) return false;
    r->input_path = nullptr;
    r->output_path = s->output;
    return true;
  }
  while (r->skip_cursor < s->positions_used && r->position == s->skip_positions[r->skip_cursor]) {
    r->position++;
    r->skip_cursor++;
  }
  if (r->position >= s->argc) return false;
  const char *word = s->argv[r->position];
  if (strcmp(word, "-") == 0) {
    r->input_path = nullptr;
    r->output_path = s->output;
    return true;
  }
  r->input_path = word;
  r->input_length = file_length(word);
  if (s->output || s->to_stdout) {
    r->output_path = s->output;
    return true;
  }
  switch (derive_output_name(word, s->suffix, !s->decompress && !s->test_only, &r->name)) {
    case Naming::ok:
      r->output_path = r->name.c_str();
      return true;
    case Naming::empty:
      say(s, "empty output file name for [%s] input file\n", word);
      break;
    case Naming::mismatch:
      say(s, "input file [%s] suffix mismatch\n", word);
      break;
  }
  r->naming_failed = true;
  return false;
}

// Whether `existing` may not be replaced: it is the open input, the
// dictionary, or a named output this run already wrote.  Only regular files
// hold data worth this care.
static bool must_keep(const RunState *r, const plat::FileStat &existing) {
  if (existing.kind != plat::FileKind::regular) return false;
  if (plat::sameFile(existing, r->input_identity) || plat::sameFile(existing, r->dictionary_identity)) return true;
  for (const plat::FileStat &w : r->written)
    if (plat::sameFile(existing, w)) return true;
  return false;
}

static bool open_output(RunState *r, const ToolSettings *s) {
  const char *path = r->output_path;
  plat::FileStat existing;
  int fd = -1;
  if (plat::statPath(path, &existing) == 0 &&
      (must_keep(r, existing) || plat::sameFile(existing, r->stdout_identity))) {
    errno = EEXIST;
  } else {
    unsigned flags = plat::openWrite | plat::openCreate | (s->force ? plat::openTruncate : plat::openExclusive);
    fd = plat::openFile(path, flags, 0600);
  }
  FILE *f = nullptr;
  if (fd >= 0) {
    f = plat::streamFromFd(fd, "wb");
    if (!f) {
      int e = errno;
      plat::closeFd(fd);
      errno = e;
    }
  }
  if (!f) {
    say(s, "failed to open output file [%s]: %s\n", path, strerror(errno));
    return false;
  }
  r->output = f;
  r->output_created = true;
  plat::FileStat st;
  r->output_regular = plat::statFd(fd, &st) == 0 && st.kind == plat::FileKind::regular;
  if (r->output_regular) {
    r->written.push_back(st);
    // an interrupted or stopped run leaves no partial output behind
    plat::removeOnTermination(path);
  }
  return true;
}

bool open_streams(RunState *r, const ToolSettings *s) {
  r->output_created = false;
  r->output_regular = false;
  if (r->input_path) {
    r->input = fopen(r->input_path, "rb");
    if (!r->input) {
      say(s, "failed to open input file [%s]: %s\n", r->input_path, strerror(errno));
      return false;
    }
  } else {
    r->input = stdin;
    plat::setBinaryMode(stdin);
  }
  if (plat::statStream(r->input, &r->input_identity) != 0) r->input_identity = plat::FileStat{};
  if (s->test_only) return true;
  if (!r->output_path) {
    // Standard output that is the input would feed on itself; one that is
    // the dictionary or a named output of this run would overwrite it.
    plat::FileStat out;
    if (plat::statStream(stdout, &out) == 0 && out.kind == plat::FileKind::regular) {
      if (must_keep(r, out)) {
        say(s, "failed to open output file [%s]: %s\n", display_name(nullptr), strerror(EEXIST));
        return false;
      }
      r->stdout_identity = out;
    }
    r->output = stdout;
    plat::setBinaryMode(stdout);
    return true;
  }
  return open_output(r, s);
}

static void copy_times(const char *from, const char *to) {
  plat::FileStat st;
  if (plat::statPath(from, &st) == 0) plat::setTimes(to, st.atime, st.mtime);
}

// Closes the output; a failed or unwanted output that this run created as a
// regular file is deleted.  Returns false after a message when the output
// could not be completed.
static bool close_output(RunState *r, const ToolSettings *s, bool remove_output) {
  bool ok = true;
  if (r->output == stdout) {
    // Standard output may take a later input, so its close is a flush, done
    // here so that a write error fails this input before its source may be
    // removed.
    if (fflush(stdout) != 0) {
      say(s, "fclose failed [%s]: %s\n", display_name(nullptr), strerror(errno));
      ok = false;
    }
  } else {
    if (fclose(r->output) != 0) {
      say(s, "fclose failed [%s]: %s\n", display_name(r->output_path), strerror(errno));
      ok = false;
    }
  }
  r->output = nullptr;
  if (!r->output_created || !r->output_regular) return ok;
  if (remove_output || !ok) plat::removeFile(r->output_path);
  plat::removeOnTermination(nullptr);  // only now: a signal until here still deletes it
  if (ok && !remove_output && s->copy_times && r->input_path) copy_times(r->input_path, r->output_path);
  return ok;
}

// Removes the source only if its name still holds the file that was read,
// as it was opened: a file put in its place, or one changed meanwhile, is
// kept and named.
static void remove_source(const RunState *r, const ToolSettings *s) {
  const plat::FileStat &read = r->input_identity;
  plat::FileStat now;
  if (plat::statPath(r->input_path, &now) == 0 && plat::sameFile(now, read) && now.size == read.size &&
      now.mtime.sec == read.mtime.sec && now.mtime.nsec == read.mtime.nsec) {
    plat::removeFile(r->input_path);
    return;
  }
  say(s, "input file [%s] changed while processing, not removed\n", r->input_path);
}

bool source_shrank(const RunState *r, const ToolSettings *s) {
  if (!r->input_path || r->input_identity.kind != plat::FileKind::regular || r->total_in >= r->input_identity.size)
    return false;
  say(s, "failed to read input [%s]: it shrank while being read\n", r->input_path);
  return true;
}

bool close_streams(RunState *r, const ToolSettings *s, bool remove_input, bool remove_output) {
  bool ok = true;
  if (!s->test_only && r->output) ok = close_output(r, s, remove_output);
  if (r->input) {
    if (r->input != stdin && fclose(r->input) != 0) {
      if (ok) say(s, "fclose failed [%s]: %s\n", display_name(r->input_path), strerror(errno));
      ok = false;
    }
    r->input = nullptr;
  }
  // A source goes only once its output is complete, and never when it is
  // the dictionary, which the outputs of this run need to be read again.
  if (remove_input && ok && r->input_path && !plat::sameFile(r->input_identity, r->dictionary_identity))
    remove_source(r, s);
  r->output_created = false;
  r->output_regular = false;
  return ok;
}

}  // namespace brotli_tool
