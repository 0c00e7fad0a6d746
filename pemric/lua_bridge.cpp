// The one file that includes the library's internal headers.  It is compiled
// with the library's own defines (carried by dep::lua).
#include "lua_bridge.h"

extern "C" {
#include "ldebug.h"
#include "lfunc.h"
#include "lgc.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lopnames.h"
#include "lstate.h"
#include "lundump.h"
}

// A missing string stays null instead of reaching getstr; otherwise the result points into the
// string object and lives no longer than it.
static const char *string_or_null(const TString *ts) {
  return ts ? getstr(const_cast<TString *>(ts)) : nullptr;
}

static size_t length_or_zero(const TString *ts) { return ts ? tsslen(const_cast<TString *>(ts)) : 0; }

// Whether the library's line lookup stays inside the line tables for every
// instruction: it walks the relative lines from an absolute entry found by an
// estimate, and trusts both tables to cover the code.
static bool lines_fit(const Proto *p) {
  // The walk reads one relative entry per instruction, so a shorter table would be read past its
  // end.
  if (p->sizelineinfo < p->sizecode) return false;
  if (p->sizeabslineinfo <= 0) return true;
  if (p->abslineinfo == nullptr) return false;
  for (int i = 0; i < p->sizeabslineinfo; i++)
    if (p->abslineinfo[i].pc < 0 || p->abslineinfo[i].pc >= p->sizecode) return false;
  int last = p->sizecode - 1;
  // The estimate grows with the pc, so checking the last instruction covers the others. With
  // MAXIWTHABS at 128, 300 instructions give last = 299 and 299 / 128 - 1 = 1, so at least two
  // absolute entries must exist.
  return last < p->abslineinfo[0].pc || last / MAXIWTHABS - 1 < p->sizeabslineinfo;
}

// A null table is reported with a count of zero, so callers can loop on the counts alone. The
// source and code pointers still belong to the prototype, which must stay reachable while they are
// used.
void get_proto_info(const Proto *p, proto_info *out) {
  out->source = string_or_null(p->source);
  out->source_len = p->source ? tsslen(p->source) : 0;
  out->line_defined = p->linedefined;
  out->last_line_defined = p->lastlinedefined;
  out->num_params = p->numparams;
  out->is_vararg = isvararg(p) != 0;
  out->max_stack = p->maxstacksize;
  out->code = p->code;
  out->code_size = p->code ? p->sizecode : 0;
  out->upvalue_count = p->upvalues ? p->sizeupvalues : 0;
  out->constant_count = p->k ? p->sizek : 0;
  out->nested_count = p->p ? p->sizep : 0;
  out->local_count = p->locvars ? p->sizelocvars : 0;
  out->has_lines = p->lineinfo != nullptr && p->code != nullptr && lines_fit(p);
}

bool get_constant(const Proto *p, int i, constant_info *out) {
  if (p->k == nullptr || i < 0 || i >= p->sizek) return false;
  const TValue *o = &p->k[i];
  *out = constant_info{constant_kind::other, ttypetag(o), 0, 0.0, nullptr, 0};
  // A tag without a case here still succeeds, as kind other with its raw tag, so false means only
  // a bad index or a null table.
  switch (ttypetag(o)) {
    case LUA_VNIL: out->kind = constant_kind::nil; break;
    case LUA_VFALSE: out->kind = constant_kind::boolean_false; break;
    case LUA_VTRUE: out->kind = constant_kind::boolean_true; break;
    case LUA_VNUMINT:
      out->kind = constant_kind::integer;
      out->integer = ivalue(o);
      break;
    case LUA_VNUMFLT:
      out->kind = constant_kind::number;
      out->number = fltvalue(o);
      break;
    case LUA_VSHRSTR:
    case LUA_VLNGSTR:
      out->kind = constant_kind::string;
      out->text = getstr(tsvalue(o));
      out->len = tsslen(tsvalue(o));
      break;
    default: break;
  }
  return true;
}

bool get_upvalue(const Proto *p, int i, upvalue_info *out) {
  if (p->upvalues == nullptr || i < 0 || i >= p->sizeupvalues) return false;
  const Upvaldesc *u = &p->upvalues[i];
  *out = upvalue_info{string_or_null(u->name), length_or_zero(u->name), u->instack, u->idx};
  return true;
}

bool get_local(const Proto *p, int i, local_info *out) {
  if (p->locvars == nullptr || i < 0 || i >= p->sizelocvars) return false;
  const LocVar *v = &p->locvars[i];
  *out = local_info{string_or_null(v->varname), length_or_zero(v->varname), v->startpc, v->endpc};
  return true;
}

const Proto *get_nested(const Proto *p, int i) {
  if (p->p == nullptr || i < 0 || i >= p->sizep) return nullptr;
  return p->p[i];
}

// These checks cover the range of pc only; the fit of the line tables is tested by lines_fit, so
// has_lines must be consulted first.
int get_line(const Proto *p, int pc) {
  if (p->lineinfo == nullptr || pc < 0 || pc >= p->sizecode) return -1;
  return luaG_getfuncline(p, pc);
}

const char *opcode_name(int op) {
  if (op < 0 || op >= NUM_OPCODES) return nullptr;
  return opnames[op];
}

const event_table *state_event_names(lua_State *L) {
  return reinterpret_cast<const event_table *>(G(L)->tmname);
}

const char *event_name(const event_table *names, int i) {
  if (i < 0 || i >= TM_N) return nullptr;
  return string_or_null(reinterpret_cast<TString *const *>(names)[i]);
}

Proto *function_proto(lua_State *L, int idx) {
  // gco2lcl below would misread a C closure, so C functions are turned away. The prototype is not
  // anchored: the function must stay reachable while it is used.
  if (lua_type(L, idx) != LUA_TFUNCTION || lua_iscfunction(L, idx)) return nullptr;
  const void *cl = lua_topointer(L, idx);
  return gco2lcl(static_cast<GCObject *>(const_cast<void *>(cl)))->p;
}

void replace_nested(lua_State *L, Proto *main, int i, Proto *input) {
  main->p[i] = input;
  // The collector may already have finished with main; without the barrier it could miss input and
  // free it while main refers to it.
  luaC_objbarrier(L, main, input);
  // Zero in instack takes the upvalue from the enclosing function's upvalues instead of its
  // registers. An input without upvalues needs no redirection.
  if (input->sizeupvalues > 0) {
    input->upvalues[0].instack = 0;
    // the enclosing main function has that one upvalue only
    input->upvalues[0].idx = 0;
  }
}

int dump_proto(lua_State *L, const Proto *p, lua_Writer writer, void *data, bool strip) {
  return luaU_dump(L, p, writer, data, strip ? 1 : 0);
}
