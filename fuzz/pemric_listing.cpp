// pemric's listing of hostile chunks: the input is loaded as a precompiled
// chunk (or as source, when it is text) and listed, in brief or in full as
// -l -l does.  The state's allocator refuses any one block above 64 MiB, so
// a chunk that asks the loader for more fails there instead of stopping the
// campaign on memory.
#include <cstdlib>

#include "common.h"
#include "listing.h"
#include "lua_bridge.h"

namespace {

constexpr size_t kBlockLimit = 64u << 20;

void *limitedAlloc(void *, void *block, size_t, size_t size) {
  if (size == 0) {
    free(block);
    return nullptr;
  }
  if (size > kBlockLimit) return nullptr;
  return realloc(block, size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::quietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  bool full = data[0] & 1;
  lua_State *L = lua_newstate(limitedAlloc, nullptr, 0);
  if (!L) return 0;
  if (luaL_loadbufferx(L, reinterpret_cast<const char *>(data + 1), size - 1, "=fuzz", "bt") == LUA_OK) {
    const Proto *p = function_proto(L, -1);
    if (!p) abort();
    list_function(state_event_names(L), p, full);
  }
  lua_close(L);
  return 0;
}
