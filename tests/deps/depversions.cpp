// Checks that every library reports, at run time, the version whose headers
// the suite was compiled with, and that this is the version the dependency
// set-up chose.  Arguments: name=version for each library.
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <expat.h>
#include <libxml/parser.h>
#include <libxml/xmlversion.h>
#include <xxhash.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

struct Row {
  const char *name;
  std::string header;
  std::string runtime;
};

static std::string dotted(unsigned major, unsigned minor, unsigned patch) {
  char b[48];
  snprintf(b, sizeof b, "%u.%u.%u", major, minor, patch);
  return b;
}

static std::string brotliVersion(uint32_t v) { return dotted(v >> 24, (v >> 12) & 0xFFF, v & 0xFFF); }

int main(int argc, char **argv) {
  XML_Expat_Version ev = XML_ExpatVersionInfo();
  lua_State *L = luaL_newstate();
  int luaNum = static_cast<int>(lua_version(L));
  lua_close(L);
  unsigned xmlv = LIBXML_VERSION;
  Row rows[] = {
      {"zstd", ZSTD_VERSION_STRING, ZSTD_versionString()},
      // brotli installs no version macro: the encoder and decoder must agree
      {"brotli", brotliVersion(BrotliEncoderVersion()), brotliVersion(BrotliDecoderVersion())},
      {"libxml2", dotted(xmlv / 10000, xmlv / 100 % 100, xmlv % 100), ""},
      {"expat", dotted(XML_MAJOR_VERSION, XML_MINOR_VERSION, XML_MICRO_VERSION),
       dotted(static_cast<unsigned>(ev.major), static_cast<unsigned>(ev.minor), static_cast<unsigned>(ev.micro))},
      {"lua", LUA_VERSION_MAJOR "." LUA_VERSION_MINOR "." LUA_VERSION_RELEASE, ""},
      {"zlib", ZLIB_VERSION, zlibVersion()},
      {"xxhash", dotted(XXH_VERSION_MAJOR, XXH_VERSION_MINOR, XXH_VERSION_RELEASE),
       dotted(XXH_versionNumber() / 10000, XXH_versionNumber() / 100 % 100, XXH_versionNumber() % 100)},
  };
  // libxml2 and Lua report numbers at run time; turn them into the same form
  {
    const char *rv = xmlParserVersion;  // "21504"
    unsigned n = static_cast<unsigned>(strtoul(rv, nullptr, 10));
    rows[2].runtime = dotted(n / 10000, n / 100 % 100, n % 100);
    char b[16];
    snprintf(b, sizeof b, "%d.%d", luaNum / 100, luaNum % 100);
    rows[4].runtime = std::string(b) + "." LUA_VERSION_RELEASE;
  }
  int bad = 0;
  for (const Row &r : rows) {
    const char *want = nullptr;
    size_t n = strlen(r.name);
    for (int i = 1; i < argc; i++)
      if (strncmp(argv[i], r.name, n) == 0 && argv[i][n] == '=') want = argv[i] + n + 1;
    bool ok = r.header == r.runtime && (!want || r.header == want);
    printf("%-8s header %-8s runtime %-8s expected %-8s %s\n", r.name, r.header.c_str(), r.runtime.c_str(),
           want ? want : "-", ok ? "ok" : "MISMATCH");
    if (!ok) bad = 1;
  }
  return bad;
}
