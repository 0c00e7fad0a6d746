// The standalone interpreter: options, script arguments, initialisation from
// the environment, then a script, standard input or the interactive loop.
//
// Everything that Lua may unwind through (with longjmp) holds no object with
// a destructor: texts live on the Lua stack or in argv.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "driver.h"
#include "interactive.h"

static const char *lookup_nothing(const char *) { return nullptr; }

// ---- chunks ------------------------------------------------------------------

// Runs the function on top of the stack (or reports its load error).
static int run_loaded(lua_settings *s, lua_State *L, int status) {
  if (status == LUA_OK) status = run_protected(L, 0, 0);
  return report_status(s, L, status);
}

// Loads standard input; it may hold a precompiled chunk, so no translation.
static int load_stdin(lua_State *L) {
  plat::setBinaryMode(stdin);
  return luaL_loadfilex(L, nullptr, "bt");
}

static int run_string(lua_settings *s, lua_State *L, const char *text, const char *chunk_name) {
  return run_loaded(s, L, luaL_loadbufferx(L, text, strlen(text), chunk_name, "t"));
}

static int run_file(lua_settings *s, lua_State *L, const char *name) {
  return run_loaded(s, L, luaL_loadfilex(L, name, "bt"));
}

// LUA_INIT_5_5, else LUA_INIT: a statement, or "@file".
static int run_init(lua_settings *s, lua_State *L) {
  const char *chunk_name = "=LUA_INIT_5_5";
  const char *init = s->env_lookup(chunk_name + 1);
  if (init == nullptr) {
    chunk_name = "=LUA_INIT";
    init = s->env_lookup(chunk_name + 1);
  }
  if (init == nullptr) return LUA_OK;
  if (init[0] == '@') return run_file(s, L, init + 1);
  return run_string(s, L, init, chunk_name);
}

// -l [g=]mod: require the module into the global g, or into the global named
// by the module name up to its first '-'.
static int require_library(lua_settings *s, lua_State *L, const char *arg) {
  const char *eq = strchr(arg, '=');
  const char *module = arg;
  if (eq) {
    lua_pushlstring(L, arg, static_cast<size_t>(eq - arg));
    module = eq + 1;
  } else {
    const char *dash = strchr(arg, '-');
    lua_pushlstring(L, arg, dash ? static_cast<size_t>(dash - arg) : strlen(arg));
  }
  lua_getglobal(L, "require");
  lua_pushstring(L, module);
  int status = run_protected(L, 1, 1);
  if (status == LUA_OK) lua_setglobal(L, lua_tostring(L, -2));
  else lua_remove(L, -2);  // the global name; the message stays on top
  if (status == LUA_OK) lua_pop(L, 1);
  return report_status(s, L, status);
}

// -W, -e and -l in command-line order.  Returns false at the first failure.
static bool run_options(lua_settings *s, lua_State *L, char **argv, int limit) {
  for (int i = 1; i < limit; i++) {
    const lua_option_row *row = find_lua_option(argv[i]);
    if (row == nullptr) continue;
    const char *extra = argv[i] + 2;
    int status = LUA_OK;
    switch (row->id) {
      case lua_opt::warnings: lua_warning(L, "@on", 0); break;
      case lua_opt::execute:
        if (*extra == '\0') extra = argv[++i];
        status = run_loaded(s, L, luaL_loadbufferx(L, extra, strlen(extra), "=(command line)", "t"));
        break;
      case lua_opt::library:
        if (*extra == '\0') extra = argv[++i];
        status = require_library(s, L, extra);
        break;
      case lua_opt::interactive:
      case lua_opt::version:
      case lua_opt::no_env:
      case lua_opt::end_options:
      case lua_opt::stdin_script: break;
    }
    if (status != LUA_OK) return false;
  }
  return true;
}

// Pushes arg[1] .. arg[#arg]; returns their number.  The length is a Lua
// integer, possibly negative or huge through __len.
static int stack_script_args(lua_State *L) {
  if (lua_getglobal(L, "arg") != LUA_TTABLE) luaL_error(L, "'arg' is not a table");
  lua_Integer n = luaL_len(L, -1);
  if (n < 0) n = 0;
  // a count past the int range fails as the stack check fails for any other
  if (n > INT_MAX - 3) luaL_error(L, "stack overflow (%s)", "too many arguments to script");
  int count = static_cast<int>(n);
  luaL_checkstack(L, count + 3, "too many arguments to script");
  for (int i = 1; i <= count; i++) lua_rawgeti(L, -i, i);
  lua_remove(L, -count - 1);
  return count;
}

static int run_script(lua_settings *s, lua_State *L, char **argv) {
  int script = s->scan.script;
  const char *name = argv[script];
  bool from_stdin = strcmp(name, "-") == 0 && strcmp(argv[script - 1], "--") != 0;
  int status = from_stdin ? load_stdin(L) : luaL_loadfilex(L, name, "bt");
  if (status == LUA_OK) {
    int n = stack_script_args(L);
    status = run_protected(L, n, LUA_MULTRET);
  }
  return report_status(s, L, status);
}

// The global arg: the script at 0, its arguments after it, the interpreter and
// its options at negative indices.
static void create_arg_table(lua_State *L, int argc, char **argv, int script) {
  int narg = argc - (script + 1);
  lua_createtable(L, narg > 0 ? narg : 0, script + 1);
  for (int i = 0; i < argc; i++) {
    lua_pushstring(L, argv[i]);
    lua_rawseti(L, -2, i - script);
  }
  lua_setglobal(L, "arg");
}

static void show_version() {
  fputs(LUA_COPYRIGHT, stdout);
  fputs("\n", stdout);
  fflush(stdout);
}

static void show_usage(const char *program_name, const char *word) {
  fprintf(stderr, "%s: ", program_name);
  fflush(stderr);
  if (word[1] == 'e' || word[1] == 'l')
    fprintf(stderr, "'%s' needs argument\n", word);
  else
    fprintf(stderr, "unrecognized option '%s'\n", word);
  fflush(stderr);
  fprintf(stderr, "usage: %s [options] [script [args]]\n", program_name);
  fflush(stderr);
  for (const char *const *line = lua_usage_lines; *line; line++) {
    fprintf(stderr, "%s\n", *line);
    fflush(stderr);
  }
}

// Standard input when no script, statement or version was asked for: the loop
// on a terminal, else one chunk whose failure does not change the status.
static void run_stdin(lua_settings *s, lua_State *L) {
  if (plat::isConsole(stdin)) {
    show_version();
    interactive_loop(s, L);
    return;
  }
  run_loaded(s, L, load_stdin(L));
}

// The protected main: returns true on success, nothing on failure.
static int interpreter_main(lua_State *L) {
  lua_settings *s = static_cast<lua_settings *>(lua_touserdata(L, lua_upvalueindex(1)));
  int argc = static_cast<int>(lua_tointeger(L, 1));
  char **argv = static_cast<char **>(lua_touserdata(L, 2));
  s->scan = scan_arguments(argc, argv, &s->program_name);
  unsigned flags = s->scan.flags;
  int script = s->scan.script;
  int limit = script > 0 ? script : argc;
  luaL_checkversion(L);
  if (flags & scan_error) {
    show_usage(s->program_name, argv[script]);
    return 0;
  }
  if (flags & scan_version) show_version();
  if (flags & scan_no_env) {
    s->env_lookup = lookup_nothing;
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, "LUA_NOENV");
  }
  luaL_openselectedlibs(L, ~0, 0);
  create_arg_table(L, argc, argv, script);
  lua_gc(L, LUA_GCRESTART);
  lua_gc(L, LUA_GCGEN);
  if (run_init(s, L) != LUA_OK) return 0;
  lua_warning(L, "@off", 0);
  if (!run_options(s, L, argv, limit)) return 0;
  if (script > 0 && run_script(s, L, argv) != LUA_OK) return 0;
  if (flags & scan_interactive)
    interactive_loop(s, L);
  else if (script <= 0 && !(flags & (scan_statement | scan_version)))
    run_stdin(s, L);
  lua_pushboolean(L, 1);
  return 1;
}

// Standard output is flushed and checked last: a lost write never gives 0.
static int finish_stdout(const char *program_name, int status) {
  if (fflush(stdout) != 0 || ferror(stdout)) {
    char msg[256];
    snprintf(msg, sizeof msg, "cannot write stdout: %s", strerror(errno));
    print_message(program_name, msg);  // no name inside the interactive loop
    return exit_failure;
  }
  return status;
}

// A script may end the process itself (os.exit), past the check in main; the
// check then runs as the process exits.  Null once main has checked.
static const lua_settings *exiting_settings = nullptr;

static void check_stdout_at_exit() {
  const lua_settings *s = exiting_settings;
  if (s == nullptr) return;
  exiting_settings = nullptr;
  if (finish_stdout(s->program_name, exit_ok) != exit_ok) _Exit(exit_failure);
}

int main(int argc, char **argv) {
  plat::guardStandardStreams();
  lua_State *L = luaL_newstate();
  if (L == nullptr) {
    print_message(argc > 0 ? argv[0] : nullptr, "cannot create state: not enough memory");
    return exit_failure;
  }
  lua_settings settings;
  set_defaults(&settings);
  exiting_settings = &settings;
  atexit(check_stdout_at_exit);
  lua_gc(L, LUA_GCSTOP);
  lua_pushlightuserdata(L, &settings);
  lua_pushcclosure(L, interpreter_main, 1);
  lua_pushinteger(L, argc);
  lua_pushlightuserdata(L, argv);
  int status = lua_pcall(L, 2, 1, 0);
  bool result = lua_toboolean(L, -1);
  report_status(&settings, L, status);
  lua_close(L);
  exiting_settings = nullptr;
  return finish_stdout(settings.program_name, result && status == LUA_OK ? exit_ok : exit_failure);
}
