// The interpreter's read-evaluate-print loop as it assembles lines: each line
// tried as an expression, then as a statement, with continuation lines read
// while the statement is incomplete, on the input as standard input.  The
// compiled chunks are not run: this target's driver pieces below stand in
// for the interpreter's and drop them, so the input never executes.
#include "common.h"
#include "driver.h"
#include "interactive.h"

void print_message(const char *, const char *) {}

int report_status(lua_settings *, lua_State *L, int status) {
  if (status != LUA_OK) lua_pop(L, 1);
  return status;
}

int run_protected(lua_State *L, int narg, int) {
  lua_pop(L, narg + 1);
  return LUA_OK;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::quietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzz::StdinFeed feed;
  feed.set(data, size);
  lua_State *L = luaL_newstate();
  if (!L) return 0;
  lua_settings s{};
  s.program_name = "lua";
  interactive_loop(&s, L);
  if (lua_gettop(L) != 0) abort();
  lua_close(L);
  return 0;
}
