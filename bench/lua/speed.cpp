// A minimal embedding of the Lua library, the limit the tools can reach:
//   lua-speed load FILE    in-memory times of luaL_loadfilex, and of it plus lua_dump
//   lua-speed exec CHUNK   one process that runs the chunk as `lua -e` would:
//                          standard libraries, generational collector
#include <lua.hpp>

#include <cstring>
#include <string>

#include "speed.h"

static int to_string(lua_State *, const void *p, size_t size, void *ud) {
  static_cast<std::string *>(ud)->append(static_cast<const char *>(p), size);
  return 0;
}

static int load_times(const char *path) {
  lua_State *L = luaL_newstate();
  size_t size = bench::readFile(path).size();
  double load = bench::bestTime([&] {
    if (luaL_loadfilex(L, path, nullptr) != LUA_OK) exit(2);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT);
  });
  std::string out;
  double dump = bench::bestTime([&] {
    if (luaL_loadfilex(L, path, nullptr) != LUA_OK) exit(2);
    out.clear();
    lua_dump(L, to_string, &out, 0);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT);
  });
  bench::report("load", load, size);
  bench::report("load+dump", dump, size);
  lua_close(L);
  return 0;
}

static int exec_chunk(const char *chunk) {
  lua_State *L = luaL_newstate();
  lua_gc(L, LUA_GCSTOP);
  luaL_openselectedlibs(L, ~0, 0);
  lua_gc(L, LUA_GCRESTART);
  lua_gc(L, LUA_GCGEN);
  int status = luaL_loadbufferx(L, chunk, strlen(chunk), "=(command line)", "t");
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);
  lua_close(L);
  return status == LUA_OK ? 0 : 1;
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "load") == 0) return load_times(argv[2]);
  if (argc == 3 && strcmp(argv[1], "exec") == 0) return exec_chunk(argv[2]);
  fprintf(stderr, "usage: lua-speed load FILE | exec CHUNK\n");
  return 2;
}
