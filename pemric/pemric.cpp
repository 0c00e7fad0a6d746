// The compiler tool: loads Lua sources or precompiled chunks, merges them
// into one main function, lists it and writes it as one precompiled chunk.
//
// compile_main runs inside a protected call and ends the process on failure;
// nothing in it holds an object with a destructor across a Lua call.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chunk_loader.h"
#include "console.h"
#include "fs.h"
#include "listing.h"
#include "filesave.h"
#include "lua_bridge.h"
#include "options.h"

// The name shown for standard output in messages.
static const char *const stdout_name = "stdout";

[[noreturn]] static void usage_error(const pemric_settings *s, const char *message) {
  if (message[0] == '-')
    fprintf(stderr, "%s: unrecognized option '%s'\n", s->program_name, message);
  else
    fprintf(stderr, "%s: %s\n", s->program_name, message);
  fprintf(stderr, "usage: %s [options] [filenames]\n", s->program_name);
  for (const char *const *line = pemric_usage_lines; *line; line++) {
    fprintf(stderr, *line, default_output_name);
    fputc('\n', stderr);
  }
  fflush(stderr);
  exit(exit_failure);
}

// The failures end the process without unwinding: an unfinished output goes
// first.
static void discard_output(const pemric_settings *s) {
  if (s->output_save != nullptr) s->output_save->discard();
}

[[noreturn]] static void fail(const pemric_settings *s, const char *message) {
  discard_output(s);
  fprintf(stderr, "%s: %s\n", s->program_name, message);
  fflush(stderr);
  exit(exit_failure);
}

[[noreturn]] static void fail_stream(const pemric_settings *s, const char *verb, const char *name, int error) {
  discard_output(s);
  fprintf(stderr, "%s: cannot %s %s: %s\n", s->program_name, verb, name, strerror(error));
  fflush(stderr);
  exit(exit_failure);
}

[[noreturn]] static void fail_output(const pemric_settings *s, const char *verb, int error) {
  fail_stream(s, verb, s->output_name ? s->output_name : stdout_name, error);
}

// The error on top of the stack, also when it is not a string.
static const char *error_text(lua_State *L) {
  const char *msg = lua_tostring(L, -1);
  if (msg == nullptr) msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, -1));
  return msg;
}

// The text of the main function that calls n empty functions, one per input.
static const char merge_stub[] = "(function()end)();\n";

// Hands out the stub text as many times as the counter says.
static const char *stub_reader(lua_State *, void *data, size_t *size) {
  int *left = static_cast<int *>(data);
  if (*left == 0) {
    *size = 0;
    return nullptr;
  }
  --*left;
  *size = sizeof merge_stub - 1;
  return merge_stub;
}

// The chunk writer calls back for every few bytes: they are gathered here
// and go to the stream in large blocks.
struct chunk_output {
  FILE *stream;
  size_t used;
  unsigned char buffer[1 << 16];
};

// Writes out what is gathered.  Returns 0, or 1 when the stream failed.
static int flush_output(chunk_output *out) {
  size_t n = out->used;
  out->used = 0;
  return n != 0 && fwrite(out->buffer, n, 1, out->stream) != 1;
}

static int stream_writer(lua_State *, const void *block, size_t size, void *data) {
  chunk_output *out = static_cast<chunk_output *>(data);
  if (size == 0) return 0;
  if (size > sizeof out->buffer - out->used) {
    if (flush_output(out)) return 1;
    if (size > sizeof out->buffer) return fwrite(block, size, 1, out->stream) != 1;
  }
  memcpy(out->buffer + out->used, block, size);
  out->used += size;
  return 0;
}

// One prototype for all the inputs on the stack: the only input's own, or a
// new main function whose nested functions are the inputs' main functions.
static Proto *merge_chunks(pemric_settings *s, lua_State *L, char **inputs, int n) {
  if (n == 1) return function_proto(L, -1);
  for (int i = 0; i < n; i++) {
    proto_info info;
    get_proto_info(function_proto(L, i - n), &info);
    // only the environment can be supplied by the enclosing function
    if (info.upvalue_count > 1) {
      lua_pushfstring(L, "cannot merge %s: its main function has %d upvalues", inputs[i], info.upvalue_count);
      fail(s, lua_tostring(L, -1));
    }
  }
  int left = n;
  if (lua_load(L, stub_reader, &left, "=(pemric)", nullptr) != LUA_OK) fail(s, error_text(L));
  Proto *main = function_proto(L, -1);
  proto_info info;
  get_proto_info(main, &info);
  if (info.nested_count != n) fail(s, "cannot merge the inputs");
  for (int i = 0; i < n; i++) replace_nested(L, main, i, function_proto(L, i - n - 1));
  return main;
}

// Writes the chunk to the output, which is opened only now: a failed input
// leaves an existing file untouched.  A named output is saved whole (written
// beside and renamed over the old file once complete), so a failed write
// loses nothing, an output that is also an input included; where it is
// written in place, a failed write leaves no partial file (only a regular
// file is removed: never a device, a pipe or a terminal).
static void write_chunk(pemric_settings *s, lua_State *L, const Proto *f) {
  FILE *out = stdout;
  plat::WholeFileSave &file = *s->output_save;
  const char *removable = nullptr;  // what a failure removes
  if (s->output_name == nullptr) {
    plat::setBinaryMode(stdout);
  } else {
    out = file.open(s->output_name) < 0 ? nullptr : file.newStream();
    if (out == nullptr) fail_output(s, "open", errno);
    plat::FileStat st;
    if (!file.replacing() && plat::statFd(file.fd(), &st) == 0 && st.kind == plat::FileKind::regular)
      removable = s->output_name;
  }
  errno = 0;
  chunk_output gathered;
  gathered.stream = out;
  gathered.used = 0;
  dump_proto(L, f, stream_writer, &gathered, s->strip_debug);
  flush_output(&gathered);
  if (fflush(out) != 0 || ferror(out)) {
    int error = errno;
    fclose(out);
    if (removable) plat::removeFile(removable);
    fail_output(s, "write", error);
  }
  if (out == stdout) s->stdout_closed = true;
  if (fclose(out) != 0) {
    int error = errno;
    if (removable) plat::removeFile(removable);
    fail_output(s, "close", error);
  }
  if (s->output_name != nullptr && file.commit() != 0) {
    int error = errno;
    if (removable) plat::removeFile(removable);
    fail_output(s, "write", error);
  }
}

// The protected part of a run: load all inputs, merge, list, write.
static int compile_main(lua_State *L) {
  pemric_settings *s = static_cast<pemric_settings *>(lua_touserdata(L, lua_upvalueindex(1)));
  load_guard *guard = static_cast<load_guard *>(lua_touserdata(L, lua_upvalueindex(2)));
  int n = static_cast<int>(lua_tointeger(L, 1));
  char **inputs = static_cast<char **>(lua_touserdata(L, 2));
  luaL_checkversion(L);
  s->event_names = state_event_names(L);
  // one slot per input, and room for the merge and the writer
  if (!lua_checkstack(L, n + 3)) fail(s, "too many input files");
  for (int i = 0; i < n; i++) {
    const char *name = strcmp(inputs[i], "-") == 0 ? nullptr : inputs[i];
    if (name == nullptr) plat::setBinaryMode(stdin);
    if (load_input(L, guard, name) != LUA_OK) fail(s, error_text(L));
  }
  const Proto *f = merge_chunks(s, L, inputs, n);
  if (s->listing_level != 0) {
    if (!list_function(s->event_names, f, s->listing_level > 1)) fail(s, "not enough memory");
    if (fflush(stdout) != 0 || ferror(stdout)) fail_stream(s, "write", stdout_name, errno);
  }
  if (s->dump_enabled) write_chunk(s, L, f);
  return 0;
}

// Exits with the status, or with exit_failure when standard output lost a write.
static int finish(const pemric_settings *s, int status) {
  if (!s->stdout_closed && (fflush(stdout) != 0 || ferror(stdout))) fail_stream(s, "write", stdout_name, errno);
  return status;
}

int main(int argc, char **argv) {
  plat::guardStandardStreams();
  pemric_settings settings;
  set_defaults(&settings);
  pemric_settings *s = &settings;
  pemric_scan scan = scan_options(s, argc, argv);
  if (scan.status == scan_status::usage) usage_error(s, scan.message);
  if (scan.versions != 0) printf("%s\n", LUA_COPYRIGHT);
  if (scan.status == scan_status::version_only) return finish(s, exit_ok);
  if (scan.index >= argc) usage_error(s, "no input files given");
  plat::WholeFileSave output;
  s->output_save = &output;
  lua_State *L = luaL_newstate();
  if (L == nullptr) fail(s, "cannot create state: not enough memory");
  load_guard guard;
  install_load_guard(L, &guard);
  lua_pushlightuserdata(L, s);
  lua_pushlightuserdata(L, &guard);
  lua_pushcclosure(L, compile_main, 2);
  lua_pushinteger(L, argc - scan.index);
  lua_pushlightuserdata(L, argv + scan.index);
  if (lua_pcall(L, 2, 0, 0) != LUA_OK) fail(s, error_text(L));
  lua_close(L);
  return finish(s, exit_ok);
}
