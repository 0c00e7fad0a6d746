#include "chunk_loader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBlock = 4096;
// What any load needs whatever the chunk holds: prototype and closure
// records, the first string tables.
constexpr size_t kLoadSlack = 64 * 1024;
// The most memory one byte of a chunk becomes: a constant is one tag byte
// and a 16-byte value.
constexpr size_t kBytesPerChunkByte = 16;
// Tables indexing what was read (the chunk's strings) grow by doubling, in
// proportion to the bytes already read rather than those still to come.
constexpr size_t kBytesPerReadByte = 32;

size_t allowance(const load_guard *g) {
  size_t remaining = g->size - g->start - g->given + g->last_block;
  return kLoadSlack + kBytesPerChunkByte * remaining + kBytesPerReadByte * g->given;
}

void *guarded_alloc(void *ud, void *ptr, size_t osize, size_t nsize) {
  auto *g = static_cast<load_guard *>(ud);
  size_t old = ptr ? osize : 0;
  if (g->limiting && nsize > old && nsize > allowance(g)) {
    g->refused = true;
    return nullptr;
  }
  return g->base(g->base_ud, ptr, osize, nsize);
}

const char *read_block(lua_State *, void *ud, size_t *size) {
  auto *g = static_cast<load_guard *>(ud);
  if (g->newline_first) {
    g->newline_first = false;
    *size = 1;
    return "\n";
  }
  size_t left = g->size - g->start - g->given;
  if (left == 0) return nullptr;
  const char *block = g->data + g->start + g->given;
  *size = left < kBlock ? left : kBlock;
  g->given += *size;
  g->last_block = *size;
  return block;
}

// Reads the whole stream into g->data.  Returns 0, or -1 on a read error.
int read_all(load_guard *g, FILE *f) {
  size_t capacity = 0;
  for (;;) {
    if (g->size == capacity) {
      size_t grown = capacity ? capacity * 2 : 65536;
      char *bigger = static_cast<char *>(realloc(g->data, grown));
      if (!bigger) {
        errno = ENOMEM;
        return -1;
      }
      g->data = bigger;
      capacity = grown;
    }
    size_t n = fread(g->data + g->size, 1, capacity - g->size, f);
    g->size += n;
    if (n == 0) return ferror(f) ? -1 : 0;
  }
}

// Where the library's loader would start: after a byte-order mark and a
// first line that starts with '#'.
void skip_prefix(load_guard *g) {
  size_t pos = 0;
  if (g->size >= 3 && memcmp(g->data, "\xEF\xBB\xBF", 3) == 0) pos = 3;
  bool comment = pos < g->size && g->data[pos] == '#';
  if (comment) {
    while (pos < g->size && g->data[pos] != '\n') pos++;
    if (pos < g->size) pos++;
  }
  g->start = pos;
  bool binary = pos < g->size && g->data[pos] == LUA_SIGNATURE[0];
  g->newline_first = comment && !binary;
  g->limiting = binary;
}

void release(load_guard *g) {
  free(g->data);
  g->data = nullptr;
  g->size = g->start = g->given = g->last_block = 0;
  g->limiting = g->refused = g->newline_first = false;
}

}  // namespace

load_guard::~load_guard() { free(data); }

void install_load_guard(lua_State *L, load_guard *g) {
  g->base = lua_getallocf(L, &g->base_ud);
  lua_setallocf(L, guarded_alloc, g);
}

int load_input(lua_State *L, load_guard *g, const char *name) {
  const char *shown = name ? name : "stdin";
  FILE *f = name ? fopen(name, "rb") : stdin;
  if (!f) {
    lua_pushfstring(L, "cannot open %s: %s", name, strerror(errno));
    return LUA_ERRFILE;
  }
  release(g);
  int read = read_all(g, f);
  int error = errno;
  if (name) fclose(f);
  if (read != 0) {
    release(g);
    if (error == ENOMEM) lua_pushfstring(L, "cannot read %s: %s", shown, strerror(error));
    else lua_pushfstring(L, "cannot read %s", shown);
    return LUA_ERRFILE;
  }
  skip_prefix(g);
  lua_pushfstring(L, name ? "@%s" : "=stdin", name);
  int status = lua_load(L, read_block, g, lua_tostring(L, -1), nullptr);
  lua_remove(L, -2);
  // A block the chunk's bytes cannot fill means the chunk ends too early:
  // the library would have found that out once it had reserved the block.
  if (status == LUA_ERRMEM && g->refused) {
    lua_pop(L, 1);
    lua_pushfstring(L, "%s: bad binary format (truncated chunk)", shown);
    status = LUA_ERRSYNTAX;
  }
  release(g);
  return status;
}
