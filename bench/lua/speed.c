/*
** The yardstick of the Lua benchmark: the smallest C embedding of the
** library (no C++ runtime), one run per process as the tools run.
**   lua-speed load FILE        compile FILE and close the state
**   lua-speed dump FILE OUT    compile FILE, write its binary chunk to OUT
**                              through a buffered stream, close the state
**   lua-speed exec CHUNK       run CHUNK as `lua -e` does: standard
**                              libraries, generational collector
*/
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <stdio.h>
#include <string.h>

/* The dump hands over a few bytes at a time: they are gathered first. */
struct gather {
  FILE *out;
  size_t used;
  char buf[1 << 16];
};

static int flush_gathered(struct gather *g) {
  int failed = g->used && fwrite(g->buf, 1, g->used, g->out) != g->used;
  g->used = 0;
  return failed;
}

static int to_stream(lua_State *L, const void *p, size_t size, void *ud) {
  struct gather *g = (struct gather *)ud;
  (void)L;
  if (size > sizeof g->buf - g->used && flush_gathered(g)) return 1;
  if (size > sizeof g->buf) return fwrite(p, 1, size, g->out) != size;
  memcpy(g->buf + g->used, p, size);
  g->used += size;
  return 0;
}

static struct gather gathered;

static int compile(const char *path, const char *out_path) {
  lua_State *L = luaL_newstate();
  int status = L ? luaL_loadfilex(L, path, NULL) : LUA_ERRMEM;
  if (status == LUA_OK && out_path) {
    gathered.out = fopen(out_path, "wb");
    status = !gathered.out || lua_dump(L, to_stream, &gathered, 0) != 0 || flush_gathered(&gathered);
    if (gathered.out && fclose(gathered.out) != 0) status = 1;
  }
  if (status != LUA_OK) fprintf(stderr, "lua-speed: %s failed\n", path);
  if (L) lua_close(L);
  return status == LUA_OK ? 0 : 1;
}

static int exec_chunk(const char *chunk) {
  lua_State *L = luaL_newstate();
  if (!L) return 1;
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
  if (argc == 3 && strcmp(argv[1], "load") == 0) return compile(argv[2], NULL);
  if (argc == 4 && strcmp(argv[1], "dump") == 0) return compile(argv[2], argv[3]);
  if (argc == 3 && strcmp(argv[1], "exec") == 0) return exec_chunk(argv[2]);
  fprintf(stderr, "usage: lua-speed load FILE | dump FILE OUT | exec CHUNK\n");
  return 2;
}
