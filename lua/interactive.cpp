// The interactive loop: each line is tried as an expression first, then as a
// statement, reading continuation lines while the statement is incomplete.
#include <cstdio>
#include <cstring>

#include "interactive.h"

static const char *const first_prompt = "> ";
static const char *const continuation_prompt = ">> ";

// Writes the prompt (the global _PROMPT or _PROMPT2 through its __tostring,
// or the default) and reads one whole line, whatever its length.  Pushes the
// line without its newline; returns false at the end of input.
static bool read_line(lua_State *L, bool first) {
  int type = lua_getglobal(L, first ? "_PROMPT" : "_PROMPT2");
  const char *prompt = type == LUA_TNIL ? (first ? first_prompt : continuation_prompt)
                                        : luaL_tolstring(L, -1, nullptr);
  fputs(prompt, stdout);
  fflush(stdout);
  lua_settop(L, type == LUA_TNIL ? -2 : -3);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  bool any = false;
  int c;
  while ((c = getc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    luaL_addchar(&b, static_cast<char>(c));
  }
  luaL_pushresult(&b);
  if (!any) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// A syntax error at the end of the text: the statement may go on.
static bool incomplete(lua_State *L, int status) {
  if (status != LUA_ERRSYNTAX) return false;
  size_t len;
  const char *msg = lua_tolstring(L, -1, &len);
  static const char eof_mark[] = "<eof>";
  const size_t mark_len = sizeof eof_mark - 1;
  return len >= mark_len && strcmp(msg + len - mark_len, eof_mark) == 0;
}

// Compiles "return <line>;" from the line at index 1.
static int load_expression(lua_State *L) {
  lua_pushliteral(L, "return ");
  lua_pushvalue(L, 1);
  lua_pushliteral(L, ";");
  lua_concat(L, 3);
  size_t len;
  const char *text = lua_tolstring(L, -1, &len);
  int status = luaL_loadbufferx(L, text, len, "=stdin", "t");
  lua_remove(L, -2);
  if (status != LUA_OK) lua_pop(L, 1);
  return status;
}

static void warn_locals(const char *line) {
  line += strspn(line, " \t");
  if (strncmp(line, "local", 5) == 0 && (line[5] == ' ' || line[5] == '\t' || line[5] == '\0'))
    fprintf(stderr, "warning: locals do not survive across lines in interactive mode\n");
}

// Compiles the text at index 1 as a statement, joining continuation lines
// while it is incomplete.
static int load_statement(lua_State *L) {
  warn_locals(lua_tostring(L, 1));
  for (;;) {
    size_t len;
    const char *text = lua_tolstring(L, 1, &len);
    int status = luaL_loadbufferx(L, text, len, "=stdin", "t");
    if (!incomplete(L, status) || !read_line(L, false)) return status;
    lua_remove(L, -2);  // the error message
    lua_pushliteral(L, "\n");
    lua_insert(L, -2);
    lua_concat(L, 3);
  }
}

// Reads one statement.  Leaves the compiled function or the error message on
// an otherwise empty stack and returns the status, or -1 at the end of input.
static int read_statement(lua_State *L) {
  lua_settop(L, 0);
  if (!read_line(L, true)) return -1;
  int status = load_expression(L);
  if (status != LUA_OK) status = load_statement(L);
  lua_remove(L, 1);
  return status;
}

// Prints the values left on the stack through the global print.
static void print_results(lua_State *L) {
  int n = lua_gettop(L);
  if (n == 0) return;
  luaL_checkstack(L, LUA_MINSTACK, "too many results to print");
  lua_getglobal(L, "print");
  lua_insert(L, 1);
  if (lua_pcall(L, n, 0, 0) == LUA_OK) return;
  const char *msg = lua_tostring(L, -1);
  if (msg == nullptr) msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, -1));
  print_message(nullptr, lua_pushfstring(L, "error calling 'print' (%s)", msg));
}

void interactive_loop(lua_settings *s, lua_State *L) {
  const char *saved_name = s->program_name;
  s->program_name = nullptr;
  int status;
  while ((status = read_statement(L)) != -1) {
    if (status == LUA_OK) status = run_protected(L, 0, LUA_MULTRET);
    if (status == LUA_OK)
      print_results(L);
    else
      report_status(s, L, status);
  }
  lua_settop(L, 0);
  fputs("\n", stdout);
  fflush(stdout);
  s->program_name = saved_name;
}
