// Pieces of the interpreter shared by the driver and the interactive loop:
// the settings' defaults, messages, status reports and the protected call
// with its traceback and interrupt handling.
#include "driver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

static const char *const default_program_name = "lua";

static const char *lookup_environment(const char *name) { return getenv(name); }

void set_defaults(lua_settings *s) {
  s->program_name = default_program_name;
  s->scan = lua_scan{};
  s->env_lookup = lookup_environment;
}

void print_message(const char *name, const char *msg) {
  if (name) {
    fprintf(stderr, "%s: ", name);
    fflush(stderr);
  }
  fprintf(stderr, "%s\n", msg);
  fflush(stderr);
}

int report_status(lua_settings *s, lua_State *L, int status) {
  if (status != LUA_OK) {
    const char *msg = lua_tostring(L, -1);
    if (msg == nullptr) msg = "(error message not a string)";
    print_message(s->program_name, msg);
    lua_pop(L, 1);
  }
  return status;
}

// ---- interrupts ------------------------------------------------------------

// The state of the running protected call, for the signal handler.
static lua_State *volatile interrupt_state = nullptr;

// Removes itself and raises the error, on the interpreter's own thread.
static void interrupt_hook(lua_State *L, lua_Debug *) {
  lua_sethook(L, nullptr, 0, 0);
  luaL_error(L, "interrupted!");
}

// A second interrupt before the hook runs ends the process.
static void interrupt_signal(int sig) {
  signal(sig, SIG_DFL);
  lua_sethook(interrupt_state, interrupt_hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE | LUA_MASKCOUNT, 1);
}

// Message handler: the error text with a traceback.  An object that is not a
// string keeps the text of its __tostring without a traceback.
static int traceback_handler(lua_State *L) {
  const char *msg = lua_tostring(L, 1);
  if (msg == nullptr) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

int run_protected(lua_State *L, int narg, int nres) {
  int base = lua_gettop(L) - narg;
  lua_pushcfunction(L, traceback_handler);
  lua_insert(L, base);
  interrupt_state = L;
  signal(SIGINT, interrupt_signal);
  int status = lua_pcall(L, narg, nres, base);
  signal(SIGINT, SIG_DFL);
  lua_remove(L, base);
  return status;
}
