// Loading one input file.  A precompiled chunk states its sizes before its
// data, so a hostile one could have the library reserve gigabytes for a few
// bytes; while one loads, the state's allocator refuses any block larger
// than what the chunk's remaining bytes could hold.
#pragma once
#include <cstddef>
#include <lua.hpp>

// The bytes of the input being loaded and the allocator's limit.  Owned
// outside the protected call; installed with install_load_guard.
struct load_guard {
  lua_Alloc base = nullptr;  // the state's own allocator
  void *base_ud = nullptr;
  char *data = nullptr;  // the whole input
  size_t size = 0;
  size_t start = 0;      // the first byte handed to the library
  size_t given = 0;      // bytes handed to the library so far
  size_t last_block = 0;
  bool newline_first = false;  // a skipped first line still counts as a line
  bool limiting = false;
  bool refused = false;

  load_guard() = default;
  load_guard(const load_guard &) = delete;
  load_guard &operator=(const load_guard &) = delete;
  ~load_guard();
};

// Makes the guard the state's allocator.
void install_load_guard(lua_State *L, load_guard *g);

// Loads a file (standard input when name is null) as the library's file
// loader does: an optional byte-order mark and a first line starting with
// '#' are skipped.  Returns the status of the load, with the function or the
// error message on the stack.
int load_input(lua_State *L, load_guard *g, const char *name);
