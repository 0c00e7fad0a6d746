// What the compiler tool needs of the library beyond its public interface:
// compiled functions (prototypes), the chunk writer, the opcode and event
// names and the line lookup.  Only lua_bridge.cpp sees the library's internal
// headers; the rest of the tool works on the plain views declared here.
//
// The accessors never trust a prototype read from a precompiled chunk: an
// index out of range gives false or null instead of a read past a table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <lua.hpp>

struct Proto;        // the library's prototype
struct event_table;  // the state's metamethod event names

struct proto_info {
  const char *source;  // chunk name, null when missing
  size_t source_len;
  int line_defined;
  int last_line_defined;
  int num_params;
  bool is_vararg;
  int max_stack;
  const uint32_t *code;
  int code_size;
  int upvalue_count;
  int constant_count;
  int nested_count;
  int local_count;
  bool has_lines;  // line information present and consistent with the code
};

enum class constant_kind { nil, boolean_false, boolean_true, integer, number, string, other };

struct constant_info {
  constant_kind kind;
  int tag;  // the library's type tag
  long long integer;
  double number;
  const char *text;  // string contents (may hold zero bytes)
  size_t len;
};

// Strings read from a precompiled chunk are known by their length only: the
// byte after them is the chunk's own and need not be zero.
struct upvalue_info {
  const char *name;  // null when it has none
  size_t name_len;
  int in_stack;
  int index;
};

struct local_info {
  const char *name;  // null when it has none
  size_t name_len;
  int start_pc;
  int end_pc;
};

void get_proto_info(const Proto *p, proto_info *out);
bool get_constant(const Proto *p, int i, constant_info *out);
bool get_upvalue(const Proto *p, int i, upvalue_info *out);
bool get_local(const Proto *p, int i, local_info *out);
const Proto *get_nested(const Proto *p, int i);

// Source line of instruction pc (0-based) of a prototype whose info has
// lines; 0 or less when none is known.
int get_line(const Proto *p, int pc);

// Name of an opcode; null for a number the library does not know.
const char *opcode_name(int op);

const event_table *state_event_names(lua_State *L);
// Event name i; null when out of range.
const char *event_name(const event_table *names, int i);

// The prototype of the Lua function at stack index idx, or null when that is
// not a Lua function.
Proto *function_proto(lua_State *L, int idx);

// Makes input the nested prototype i of main (inside the bounds of main's
// nested prototypes).  The input's first upvalue, the environment of a main
// chunk, then comes from main's first upvalue.
void replace_nested(lua_State *L, Proto *main, int i, Proto *input);

// Writes the prototype as a precompiled chunk through the writer.  Needs two
// free stack slots.  Returns the writer's first failure, or 0.
int dump_proto(lua_State *L, const Proto *p, lua_Writer writer, void *data, bool strip);
