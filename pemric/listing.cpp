// The listing reads prototypes that may come from a precompiled file: every
// index taken from an instruction is checked by the bridge, and what is out
// of range prints a placeholder ("?") instead.
#include "listing.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The virtual machine's opcodes, by number.
enum opcode : int {
  // The position in this list is the opcode's number, starting from MOVE as 0, so a name inserted,
  // dropped or moved makes list_operands print the wrong operands for each opcode after it.
  MOVE, LOADI, LOADF, LOADK, LOADKX, LOADFALSE, LFALSESKIP, LOADTRUE, LOADNIL, GETUPVAL, SETUPVAL,
  GETTABUP, GETTABLE, GETI, GETFIELD, SETTABUP, SETTABLE, SETI, SETFIELD, NEWTABLE, SELF, ADDI,
  ADDK, SUBK, MULK, MODK, POWK, DIVK, IDIVK, BANDK, BORK, BXORK, SHLI, SHRI,
  ADD, SUB, MUL, MOD, POW, DIV, IDIV, BAND, BOR, BXOR, SHL, SHR, MMBIN, MMBINI, MMBINK,
  UNM, BNOT, NOT, LEN, CONCAT, CLOSE, TBC, JMP, EQ, LT, LE, EQK, EQI, LTI, LEI, GTI, GEI,
  TEST, TESTSET, CALL, TAILCALL, RETURN, RETURN0, RETURN1, FORLOOP, FORPREP, TFORPREP, TFORCALL,
  TFORLOOP, SETLIST, CLOSURE, VARARG, GETVARG, ERRNNIL, VARARGPREP, EXTRAARG
};

// The fields of one instruction word.
struct fields {
  // These are overlapping views of the same 32 bits. decode fills them all whatever the opcode is,
  // and list_operands picks the ones that opcode really uses.
  int op, a, k, b, c, vb, vc, bx, sbx, sb, sc;
  long long ax, sj;
};

// The mask is built by shifting 1u, so size must stay below 32; the widest field here takes 25
// bits.
unsigned bits(uint32_t word, int pos, int size) { return (word >> pos) & ((1u << size) - 1); }

// From the low end: 7 bits of opcode, 8 of A, 1 of k, 8 of B, 8 of C. vB and vC divide the B and C
// bits as 6 and 10 instead, Bx joins k, B and C into 17 bits, and Ax is everything above the
// opcode.
fields decode(uint32_t w) {
  fields f;
  f.op = static_cast<int>(bits(w, 0, 7));
  f.a = static_cast<int>(bits(w, 7, 8));
  f.k = static_cast<int>(bits(w, 15, 1));
  f.b = static_cast<int>(bits(w, 16, 8));
  f.c = static_cast<int>(bits(w, 24, 8));
  f.vb = static_cast<int>(bits(w, 16, 6));
  f.vc = static_cast<int>(bits(w, 22, 10));
  f.bx = static_cast<int>(bits(w, 15, 17));
  // Signed operands are stored with an offset of half their range, not in two's complement: a Bx
  // of 65534 means -1 and 65535 means 0. sB and sC do the same with 127, and sJ with 16777215.
  f.sbx = f.bx - 65535;
  f.sb = f.b - 127;
  f.sc = f.c - 127;
  f.ax = bits(w, 7, 25);
  f.sj = f.ax - 16777215;
  return f;
}

const char *const placeholder = "?";

// One prototype being listed, with what its instructions refer to.
struct lister {
  const event_table *events;
  const Proto *p;
  proto_info info;
};

const char *plural(long long n) { return n == 1 ? "" : "s"; }

// Strings of a prototype are printed by their length: a chunk's string
// need not end in a zero byte.
void print_text(const char *s, size_t len) { fwrite(s, 1, len, stdout); }

// The chunk name as shown in the header.
void print_source_name(const proto_info &info) {
  // A missing name is treated as "=?", so it prints as "?". A first '@' or '=' is dropped and the
  // rest printed; other names are replaced by "(string)", or by "(bstring)" when they start with
  // byte 27, the first byte of a precompiled chunk. The length is tested before the first byte is
  // read, because a name may be empty.
  const char *s = info.source ? info.source : "=?";
  size_t len = info.source ? info.source_len : 2;
  if (len > 0 && (*s == '@' || *s == '='))
    print_text(s + 1, len - 1);
  else
    printf("%s", len > 0 && *s == 27 ? "(bstring)" : "(string)");
}

void print_quoted(const char *s, size_t len) {
  putchar('"');
  for (size_t i = 0; i < len; i++) {
    // isprint needs a value in the unsigned char range, and the conversion also makes byte 200
    // print as \200 rather than as a negative number. The escape is decimal and padded to three
    // digits, so a digit that follows it in the string cannot be read as part of it.
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': printf("\\\""); break;
      case '\\': printf("\\\\"); break;
      case '\a': printf("\\a"); break;
      case '\b': printf("\\b"); break;
      case '\t': printf("\\t"); break;
      case '\n': printf("\\n"); break;
      case '\v': printf("\\v"); break;
      case '\f': printf("\\f"); break;
      case '\r': printf("\\r"); break;
      default:
        if (isprint(c))
          printf("%c", c);
        else
          printf("\\%03d", c);
    }
  }
  putchar('"');
}

void print_value(const constant_info &k) {
  switch (k.kind) {
    case constant_kind::nil: printf("nil"); break;
    case constant_kind::boolean_false: printf("false"); break;
    case constant_kind::boolean_true: printf("true"); break;
    case constant_kind::integer: printf("%lld", k.integer); break;
    case constant_kind::number: {
      char buf[64];
      // With a value of 3 the buffer holds "3", which consists of digits only and becomes "3.0".
      // "1e+20", "0.5" and "inf" contain some other character and stay as they are.
      snprintf(buf, sizeof buf, "%.15g", k.number);
      // a float that prints like an integer still shows as a float
      if (buf[strspn(buf, "-0123456789")] == '\0') strcat(buf, ".0");
      printf("%s", buf);
      break;
    }
    case constant_kind::string: print_quoted(k.text, k.len); break;
    case constant_kind::other: printf("?%d", k.tag); break;
  }
}

void print_constant(const lister &l, long long i) {
  constant_info k;
  // The index is a long long so that the -1 of next_ax arrives here unchanged; the range is
  // checked before the cast to int, and get_constant then decides whether the prototype has such a
  // constant.
  if (i < 0 || i > 0x7fffffff || !get_constant(l.p, static_cast<int>(i), &k)) {
    printf("%s", placeholder);
    return;
  }
  print_value(k);
}

// A name from the chunk, "-" when it has none.
void print_name(const char *name, size_t len) {
  if (name)
    print_text(name, len);
  else
    printf("-");
}

void print_upvalue_name(const lister &l, int i) {
  upvalue_info u;
  // There are three outcomes: the name, "-" for an upvalue that exists without a name, and "?" for
  // an index the prototype does not have.
  if (get_upvalue(l.p, i, &u))
    print_name(u.name, u.name_len);
  else
    printf("%s", placeholder);
}

const char *event(const lister &l, int i) {
  const char *name = event_name(l.events, i);
  return name ? name : placeholder;
}

// The Ax field of the instruction after pc, or -1 when there is none.
long long next_ax(const lister &l, int pc) {
  // The last instruction has no successor to read. Both users of the -1, print_constant and
  // print_extended, turn it into the placeholder.
  if (pc + 1 >= l.info.code_size) return -1;
  return decode(l.info.code[pc + 1]).ax;
}

// "vC + 1024 * next Ax", the full count of NEWTABLE and SETLIST.
void print_extended(const lister &l, int pc, int vc) {
  // vC holds the low 10 bits of the count, hence the factor 1024: a vC of 5 with a next Ax of 2
  // gives 2053. The product can exceed an int, so it is computed in long long.
  long long ax = next_ax(l, pc);
  if (ax < 0)
    printf("%s", placeholder);
  else
    printf("%lld", vc + 1024 * ax);
}

// Operands and comment of one instruction.
void list_operands(const lister &l, int pc, const fields &f) {
  // The suffix marks a set k bit. In the SET instructions and SELF it means that C is a constant's
  // index and not a register, which is why they print that constant only when k is set.
  const char *isk = f.k ? "k" : "";
  switch (f.op) {
    case MOVE: case UNM: case BNOT: case NOT: case LEN: case CONCAT:
      printf("%d %d", f.a, f.b);
      break;
    case LOADI: case LOADF:
      printf("%d %d", f.a, f.sbx);
      break;
    case LOADK:
      printf("%d %d", f.a, f.bx);
      printf("\t; "), print_constant(l, f.bx);
      break;
    case LOADKX:
      printf("%d", f.a);
      printf("\t; "), print_constant(l, next_ax(l, pc));
      break;
    case LOADFALSE: case LFALSESKIP: case LOADTRUE: case CLOSE: case TBC: case RETURN1: case VARARGPREP:
      printf("%d", f.a);
      break;
    case LOADNIL:
      printf("%d %d", f.a, f.b);
      // B counts the registers after the first one, so a B of 0 still sets one register.
      printf("\t; %d out", f.b + 1);
      break;
    case GETUPVAL: case SETUPVAL:
      printf("%d %d", f.a, f.b);
      printf("\t; "), print_upvalue_name(l, f.b);
      break;
    case GETTABUP:
      printf("%d %d %d", f.a, f.b, f.c);
      printf("\t; "), print_upvalue_name(l, f.b);
      printf(" "), print_constant(l, f.c);
      break;
    case GETTABLE: case GETI: case ADD: case SUB: case MUL: case MOD: case POW: case DIV: case IDIV:
    case BAND: case BOR: case BXOR: case SHL: case SHR: case GETVARG:
      printf("%d %d %d", f.a, f.b, f.c);
      break;
    case GETFIELD: case ADDK: case SUBK: case MULK: case MODK: case POWK: case DIVK: case IDIVK:
    case BANDK: case BORK: case BXORK:
      printf("%d %d %d", f.a, f.b, f.c);
      printf("\t; "), print_constant(l, f.c);
      break;
    case SETTABUP:
      printf("%d %d %d%s", f.a, f.b, f.c, isk);
      printf("\t; "), print_upvalue_name(l, f.a);
      printf(" "), print_constant(l, f.b);
      // The comma joins both calls into one statement, so the if governs the constant as well as
      // the space. Splitting them needs braces.
      if (f.k) printf(" "), print_constant(l, f.c);
      break;
    case SETTABLE: case SETI: case SELF:
      printf("%d %d %d%s", f.a, f.b, f.c, isk);
      if (f.k) printf("\t; "), print_constant(l, f.c);
      break;
    case SETFIELD:
      printf("%d %d %d%s", f.a, f.b, f.c, isk);
      printf("\t; "), print_constant(l, f.b);
      if (f.k) printf(" "), print_constant(l, f.c);
      break;
    case NEWTABLE:
      printf("%d %d %d%s", f.a, f.vb, f.vc, isk);
      // The full count is shown here whether or not k is set, whereas SETLIST shows it only with
      // k.
      printf("\t; "), print_extended(l, pc, f.vc);
      break;
    case ADDI: case SHLI: case SHRI:
      printf("%d %d %d", f.a, f.b, f.sc);
      break;
    case MMBIN:
      printf("%d %d %d", f.a, f.b, f.c);
      printf("\t; %s", event(l, f.c));
      break;
    case MMBINI:
      printf("%d %d %d %d", f.a, f.sb, f.c, f.k);
      printf("\t; %s", event(l, f.c));
      if (f.k) printf(" flip");
      break;
    case MMBINK:
      printf("%d %d %d %d", f.a, f.b, f.c, f.k);
      printf("\t; %s ", event(l, f.c)), print_constant(l, f.b);
      if (f.k) printf(" flip");
      break;
    case JMP:
      printf("%lld", f.sj);
      // A jump counts from the following instruction, and the listing numbers instructions from 1
      // while pc starts at 0; together that is the 2. At pc 4, listed as 5, an sJ of 3 leads to 9,
      // and an sJ of -1 leads back to 5.
      printf("\t; to %lld", pc + f.sj + 2);
      break;
    case EQ: case LT: case LE: case TESTSET:
      printf("%d %d %d", f.a, f.b, f.k);
      break;
    case EQK:
      printf("%d %d %d", f.a, f.b, f.k);
      printf("\t; "), print_constant(l, f.b);
      break;
    case EQI: case LTI: case LEI: case GTI: case GEI:
      printf("%d %d %d", f.a, f.sb, f.k);
      break;
    case TEST:
      printf("%d %d", f.a, f.k);
      break;
    case CALL:
      printf("%d %d %d", f.a, f.b, f.c);
      printf("\t; ");
      // Both counts are stored plus one, so that 0 can stand for "up to the top of the stack": a B
      // of 3 is 2 in, a C of 1 is 0 out, and a C of 0 is all out.
      if (f.b == 0) printf("all in "); else printf("%d in ", f.b - 1);
      if (f.c == 0) printf("all out"); else printf("%d out", f.c - 1);
      break;
    case TAILCALL:
      printf("%d %d %d%s", f.a, f.b, f.c, isk);
      printf("\t; %d in", f.b - 1);
      break;
    case RETURN:
      printf("%d %d %d%s", f.a, f.b, f.c, isk);
      printf("\t; ");
      if (f.b == 0) printf("all out"); else printf("%d out", f.b - 1);
      break;
    case RETURN0:
      break;
    case FORLOOP: case TFORLOOP:
      printf("%d %d", f.a, f.bx);
      // Bx is unsigned and the loop instructions jump backwards, so it is subtracted: at pc 9 a Bx
      // of 4 leads to listed instruction 7.
      printf("\t; to %d", pc - f.bx + 2);
      break;
    case FORPREP:
      printf("%d %d", f.a, f.bx);
      // One more than for TFORPREP, because a numeric loop that does not run at all also skips its
      // closing FORLOOP.
      printf("\t; exit to %d", pc + f.bx + 3);
      break;
    case TFORPREP:
      printf("%d %d", f.a, f.bx);
      printf("\t; to %d", pc + f.bx + 2);
      break;
    case TFORCALL:
      printf("%d %d", f.a, f.c);
      break;
    case SETLIST:
      printf("%d %d %d%s", f.a, f.vb, f.vc, isk);
      if (f.k) printf("\t; "), print_extended(l, pc, f.vc);
      break;
    case CLOSURE: {
      printf("%d %d", f.a, f.bx);
      // The address is the one list_header prints for the nested function, so a reader can find
      // its listing from here. An index out of range gives null.
      const Proto *nested = get_nested(l.p, f.bx);
      if (nested) printf("\t; %p", static_cast<const void *>(nested));
      else printf("\t; %s", placeholder);
      break;
    }
    case VARARG:
      printf("%d %d %d%s", f.a, f.b, f.c, isk);
      printf("\t; ");
      if (f.c == 0) printf("all out"); else printf("%d out", f.c - 1);
      break;
    case ERRNNIL:
      printf("%d %d", f.a, f.bx);
      printf("\t; ");
      // Bx is the constant's index plus one: 4 names constant 3, and 0 means that no name is
      // available.
      if (f.bx == 0) printf("?"); else print_constant(l, f.bx - 1);
      break;
    case EXTRAARG:
      printf("%lld", f.ax);
      break;
    default:  // not an opcode of this library: no operands
      break;
  }
}

void list_header(const lister &l) {
  const proto_info &i = l.info;
  const void *address = l.p;
  printf("\n%s <", i.line_defined == 0 ? "main" : "function");
  print_source_name(i);
  printf(":%d,%d> (%d instruction%s at %p)\n", i.line_defined, i.last_line_defined, i.code_size,
         plural(i.code_size), address);
  // A "+" after the parameter count marks a vararg function, as in "2+ params".
  printf("%d%s param%s, %d slot%s, %d upvalue%s, ", i.num_params, i.is_vararg ? "+" : "",
         plural(i.num_params), i.max_stack, plural(i.max_stack), i.upvalue_count, plural(i.upvalue_count));
  printf("%d local%s, %d constant%s, %d function%s\n", i.local_count, plural(i.local_count),
         i.constant_count, plural(i.constant_count), i.nested_count, plural(i.nested_count));
}

void list_code(const lister &l) {
  for (int pc = 0; pc < l.info.code_size; pc++) {
    fields f = decode(l.info.code[pc]);
    printf("\t%d\t", pc + 1);
    // Line information is asked for only when the prototype has it; without it, or with a line
    // that is not positive, the column shows "[-]".
    int line = l.info.has_lines ? get_line(l.p, pc) : -1;
    if (line > 0) printf("[%d]\t", line); else printf("[-]\t");
    // Seven bits can hold numbers that are no opcode. Those print as "?" and the number, and
    // list_operands then adds nothing for them.
    const char *name = opcode_name(f.op);
    if (name) {
      printf("%-9s\t", name);
    } else {
      char unknown[16];
      snprintf(unknown, sizeof unknown, "?%d", f.op);
      printf("%-9s\t", unknown);
    }
    list_operands(l, pc, f);
    printf("\n");
  }
}

void print_type_letter(const constant_info &k) {
  switch (k.kind) {
    case constant_kind::nil: printf("N"); break;
    case constant_kind::boolean_false:
    case constant_kind::boolean_true: printf("B"); break;
    case constant_kind::integer: printf("I"); break;
    case constant_kind::number: printf("F"); break;
    case constant_kind::string: printf("S"); break;
    case constant_kind::other: printf("?%d", k.tag); break;
  }
}

void list_tables(const lister &l) {
  const void *address = l.p;
  printf("constants (%d) for %p:\n", l.info.constant_count, address);
  for (int i = 0; i < l.info.constant_count; i++) {
    constant_info k;
    // A refused entry ends this table only; the locals and upvalues below are still listed.
    if (!get_constant(l.p, i, &k)) break;
    printf("\t%d\t", i);
    print_type_letter(k);
    printf("\t");
    print_value(k);
    printf("\n");
  }
  printf("locals (%d) for %p:\n", l.info.local_count, address);
  for (int i = 0; i < l.info.local_count; i++) {
    local_info v;
    if (!get_local(l.p, i, &v)) break;
    printf("\t%d\t", i);
    print_name(v.name, v.name_len);
    // The positions are shifted by one to match the instruction numbers printed by list_code.
    printf("\t%lld\t%lld\n", v.start_pc + 1LL, v.end_pc + 1LL);
  }
  printf("upvalues (%d) for %p:\n", l.info.upvalue_count, address);
  for (int i = 0; i < l.info.upvalue_count; i++) {
    upvalue_info u;
    if (!get_upvalue(l.p, i, &u)) break;
    printf("\t%d\t", i);
    print_name(u.name, u.name_len);
    printf("\t%d\t%d\n", u.in_stack, u.index);
  }
}

// Lists one prototype: header, instructions and, when full, its tables.
void list_one(const event_table *events, const Proto *p, bool full) {
  lister l{events, p, {}};
  // This has to come first, since the functions below take their counts and the code pointer from
  // info.
  get_proto_info(p, &l.info);
  list_header(l);
  list_code(l);
  if (full) list_tables(l);
}

// A function of the tree being walked, and the next of its nested functions.
struct level {
  const Proto *p;
  // Index of the nested function to visit next; the level is finished once it equals count.
  int next;
  int count;
};

}  // namespace

// The tree is walked with a stack of its own, not by recursion: a precompiled
// chunk may nest functions far deeper than the compiler does.  The stack is a
// fixed array for every tree the compiler can write (it nests fewer than 200
// levels) and moves to the heap only for deeper ones.
bool list_function(const event_table *events, const Proto *p, bool full) {
  level fixed[256];
  level *stack = fixed;
  int capacity = 256;
  int depth = 0;
  proto_info info;
  // Each function is listed before it is pushed, so parents precede their children: a main
  // function with A and B, where A contains C, comes out as main, A, C, B.
  list_one(events, p, full);
  get_proto_info(p, &info);
  stack[depth++] = level{p, 0, info.nested_count};
  while (depth > 0) {
    // Fetched again on each round, because growing the stack below moves the levels and leaves
    // this pointer stale.
    level *top = &stack[depth - 1];
    if (top->next == top->count) {
      depth--;
      continue;
    }
    // The index advances before anything else happens, so a null entry is skipped rather than
    // retried, and the walk goes on with the next sibling when it returns to this level.
    const Proto *nested = get_nested(top->p, top->next++);
    if (nested == nullptr) continue;
    if (depth == capacity) {
      // realloc would not do, because the first block is the local array. When memory runs out the
      // loop is left with depth above zero, and what was listed so far stays printed.
      level *grown = static_cast<level *>(malloc(2 * sizeof(level) * capacity));
      if (grown == nullptr) break;
      memcpy(grown, stack, sizeof(level) * capacity);
      if (stack != fixed) free(stack);
      stack = grown;
      capacity *= 2;
    }
    list_one(events, nested, full);
    get_proto_info(nested, &info);
    stack[depth++] = level{nested, 0, info.nested_count};
  }
  if (stack != fixed) free(stack);
  // Depth reaches zero only when every level was finished, so false means that the walk stopped
  // for lack of memory.
  return depth == 0;
}
