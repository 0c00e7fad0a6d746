/* A tiny C module for the interpreter's tests: it is linked against nothing,
   so every Lua API function it calls must come from the interpreter. */
#include "lauxlib.h"
#include "lua.h"

static int probe_add(lua_State *L) {
  lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
  return 1;
}

static int probe_version(lua_State *L) {
  lua_pushstring(L, LUA_RELEASE);
  return 1;
}

static const luaL_Reg probe_functions[] = {
    {"add", probe_add},
    {"version", probe_version},
    {NULL, NULL},
};

int luaopen_luaprobe(lua_State *L) {
  luaL_newlib(L, probe_functions);
  return 1;
}
