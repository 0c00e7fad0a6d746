// Synthetic data and lorem-ipsum text for the benchmark.
#include "datagen.h"

#include <cstring>

// Fills caller buffers with repeatable test content, every random choice coming from one 32-bit
// step that multiplies, xors and rotates a caller-held state. The binary generator keeps its state
// on the stack and alternates literals from a skewed table with copies of bytes it has already
// written, or writes long zero runs when matches are certain. The text generator builds paragraphs
// from sentences from weighted words, all appending to one process-wide record that stops
// accepting output once the buffer is full. The number and order of draws decide the bytes, so
// adding, dropping or swapping a draw changes the output for a given seed.
uint32_t gen_rand(uint32_t *state) {
  uint32_t s = (*state * 2654435761u) ^ 2246822519u;
  s = (s << 13) | (s >> 19);
  *state = s;
  return s;
}

// ---- synthetic data ----

namespace {

constexpr size_t literalTableSize = 8192;

// A skewed alphabet: few dominant characters for a low literal
// probability, a flatter spread for a high one.
void fillLiteralTable(unsigned char *table, double literalProba) {
  // Probability in 256ths; the small addend keeps a product just under a whole number from
  // truncating one too low. Zero selects all 256 byte values instead of the printable range.
  unsigned L = static_cast<unsigned>(literalProba * 256 + 0.001);
  unsigned first = L == 0 ? 0 : '(';
  unsigned last = L == 0 ? 255 : '}';
  unsigned character = L == 0 ? 0 : '0';
  size_t u = 0;
  while (u < literalTableSize) {
    // Each character takes L/256 of what is left, so shares shrink geometrically: with L = 128 the
    // first fills 4097 entries and the second 2048. The +1 guarantees progress when the quotient
    // is zero, and with L = 0 it gives a uniform cycle.
    size_t run = (literalTableSize - u) * L / 256 + 1;
    size_t end = u + run > literalTableSize ? literalTableSize : u + run;
    memset(table + u, static_cast<int>(character), end - u);
    u = end;
    character = character == last ? first : character + 1;
  }
}

struct SyntheticState {
  uint32_t seed;
  unsigned char table[literalTableSize];
};

// Drops the five low bits, leaving 27-bit values; callers mask or compare what remains.
uint32_t draw(SyntheticState *g) { return gen_rand(&g->seed) >> 5; }

// The mask picks an index without a division and is valid only while the table size is a power of
// two.
unsigned char literal(SyntheticState *g) { return g->table[draw(g) & (literalTableSize - 1)]; }

// Seven times in eight the length is 0 to 15, otherwise 15 to 526.
size_t drawLength(SyntheticState *g) {
  uint32_t r = draw(g);
  if ((r & 7) != 0) return draw(g) & 15;
  return (draw(g) & 511) + 15;
}

void fillSparse(SyntheticState *g, unsigned char *out, size_t size) {
  size_t p = 0;
  for (;;) {
    // The base run is 64 KiB, 256 KiB, 1 MiB or 4 MiB, then grows by less than its own size. A
    // buffer under 64 KiB therefore comes out entirely zero.
    size_t run = size_t{1} << (16 + 2 * (draw(g) & 3));
    run += draw(g) & (run - 1);
    if (p + run > size) {
      memset(out + p, 0, size - p);
      return;
    }
    memset(out + p, 0, run);
    p += run;
    // The last zero of the run is replaced by one literal, which may itself be zero when the table
    // holds all byte values.
    out[p - 1] = literal(g);
  }
}

}  // namespace

void gen_synthetic(void *buffer, size_t size, double matchProba, double literalProba, unsigned seed) {
  unsigned char *out = static_cast<unsigned char *>(buffer);
  if (size == 0) return;
  // For example, a match probability of 0.5 gives about 0.111, which the table builder turns into
  // 28/256.
  if (literalProba <= 0) literalProba = matchProba / 4.5;
  SyntheticState g;
  g.seed = seed;
  fillLiteralTable(g.table, literalProba);
  if (matchProba >= 1.0) {
    fillSparse(&g, out, size);
    return;
  }
  size_t p = 0;
  // The first byte must be a literal: a match needs at least one earlier byte to copy from.
  out[p++] = literal(&g);
  size_t prevOffset = 1;
  uint32_t threshold = static_cast<uint32_t>(matchProba * 32768);
  while (p < size) {
    if ((draw(&g) & 32767) < threshold) {
      // Matches are at least 4 bytes long, unless the end of the buffer cuts them short.
      size_t length = drawLength(&g) + 4;
      size_t end = p + length > size ? size : p + length;
      // Both values are drawn even when the previous offset is reused, and in separate statements
      // so that their order is fixed.
      uint32_t r1 = draw(&g);
      uint32_t r2 = draw(&g);
      // One match in 16 repeats the last offset; the others reach back 1 to 32768 bytes.
      size_t offset = (r1 & 15) == 2 ? prevOffset : (r2 & 32767) + 1;
      // Keeps the source inside the buffer early on; the clamped value is also the one remembered
      // for reuse.
      if (offset > p) offset = p;
      // byte by byte: an overlapping copy repeats the pattern
      for (; p < end; p++) out[p] = out[p - offset];
      prevOffset = offset;
    } else {
      size_t length = drawLength(&g);
      size_t end = p + length > size ? size : p + length;
      for (; p < end; p++) out[p] = literal(&g);
    }
  }
}

// ---- lorem ipsum ----

namespace {

// The first 19 entries are the fixed opening, so their order matters. Words must start with a
// lower-case ASCII letter, because capitalising subtracts 32.
constexpr const char *loremWords[] = {
    "lorem",        "ipsum",      "dolor",       "sit",          "amet",         "consectetur", "adipiscing",
    "elit",         "sed",        "do",          "eiusmod",      "tempor",       "incididunt",  "ut",
    "labore",       "et",         "dolore",      "magna",        "aliqua",       "dis",         "lectus",
    "vestibulum",   "mattis",     "ullamcorper", "velit",        "commodo",      "a",           "lacus",
    "arcu",         "magnis",     "parturient",  "montes",       "nascetur",     "ridiculus",   "mus",
    "mauris",       "nulla",      "malesuada",   "pellentesque", "eget",         "gravida",     "in",
    "dictum",       "non",        "erat",        "nam",          "voluptat",     "maecenas",    "blandit",
    "aliquam",      "etiam",      "enim",        "lobortis",     "scelerisque",  "fermentum",   "dui",
    "faucibus",     "ornare",     "at",          "elementum",    "eu",           "facilisis",   "odio",
    "morbi",        "quis",       "eros",        "donec",        "ac",           "orci",        "purus",
    "turpis",       "cursus",     "leo",         "vel",          "porta",        "consequat",   "interdum",
    "varius",       "vulputate",  "aliquet",     "pharetra",     "nunc",         "auctor",      "urna",
    "id",           "metus",      "viverra",     "nibh",         "cras",         "mi",          "unde",
    "omnis",        "iste",       "natus",       "error",        "perspiciatis", "voluptatem",  "accusantium",
    "doloremque",   "laudantium", "totam",       "rem",          "aperiam",      "eaque",       "ipsa",
    "quae",         "ab",         "illo",        "inventore",    "veritatis",    "quasi",       "architecto",
    "beatae",       "vitae",      "dicta",       "sunt",         "explicabo",    "nemo",        "ipsam",
    "quia",         "voluptas",   "aspernatur",  "aut",          "odit",         "fugit",       "consequuntur",
    "magni",        "dolores",    "eos",         "qui",          "ratione",      "sequi",       "nesciunt",
    "neque",        "porro",      "quisquam",    "est",          "dolorem",      "adipisci",    "numquam",
    "eius",         "modi",       "tempora",     "incidunt",     "magnam",       "quaerat",     "ad",
    "minima",       "veniam",     "nostrum",     "ullam",        "corporis",     "suscipit",    "laboriosam",
    "nisi",         "aliquid",    "ex",          "ea",           "commodi",      "consequatur", "autem",
    "eum",          "iure",       "voluptate",   "esse",         "quam",         "nihil",       "molestiae",
    "illum",        "fugiat",     "quo",         "pariatur",     "vero",         "accusamus",   "iusto",
    "dignissimos",  "ducimus",    "blanditiis",  "praesentium",  "voluptatum",   "deleniti",    "atque",
    "corrupti",     "quos",       "quas",        "molestias",    "excepturi",    "sint",        "occaecati",
    "cupiditate",   "provident",  "similique",   "culpa",        "officia",      "deserunt",    "mollitia",
    "animi",        "laborum",    "dolorum",     "fuga",         "harum",        "quidem",      "rerum",
    "facilis",      "expedita",   "distinctio",  "libero",       "tempore",      "cum",         "soluta",
    "nobis",        "eligendi",   "optio",       "cumque",       "impedit",      "minus",       "quod",
    "maxime",       "placeat",    "facere",      "possimus",     "assumenda",    "repellendus", "temporibus",
    "quibusdam",    "officiis",   "debitis",     "saepe",        "eveniet",      "voluptates",  "repudiandae",
    "recusandae",   "itaque",     "earum",       "hic",          "tenetur",      "sapiente",    "delectus",
    "reiciendis",   "cillum",     "maiores",     "alias",        "perferendis",  "doloribus",   "asperiores",
    "repellat",     "minim",      "nostrud",     "exercitation", "ullamco",      "laboris",     "aliquip",
    "duis",         "aute",       "irure",
};
constexpr size_t nbWords = sizeof loremWords / sizeof loremWords[0];
static_assert(nbWords == 255);

// Indexed by word length, capped at 5, so short words come up more often: "a" weighs 8, "lorem" 2.
constexpr unsigned lengthWeights[] = {0, 8, 6, 4, 3, 2};
constexpr size_t distributionSize = 641;

unsigned wordWeight(const char *word) {
  size_t len = strlen(word);
  return lengthWeights[len < 5 ? len : 5];
}

// Repeats the weighting at compile time, so a changed word or weight that no longer matches the
// array size fails to build instead of overrunning the array.
constexpr size_t countDistribution() {
  size_t total = 0;
  for (const char *w : loremWords) {
    size_t len = 0;
    while (w[len]) len++;
    total += lengthWeights[len < 5 ? len : 5];
  }
  return total;
}
static_assert(countDistribution() == distributionSize);

// One generation at a time: the output state is process-wide.
struct LoremState {
  char *out;
  size_t capacity;
  // Never exceeds capacity; the remaining space is computed by unsigned subtraction.
  size_t written;
  uint32_t seed;
  unsigned distribution[distributionSize];
  bool distributionBuilt;
};
LoremState lorem;

// Stores each word's index as many times as its weight, so a uniform pick from the array is a
// weighted pick of words.
void buildDistribution() {
  size_t n = 0;
  for (size_t w = 0; w < nbWords; w++)
    for (unsigned k = 0; k < wordWeight(loremWords[w]); k++) lorem.distribution[n++] = static_cast<unsigned>(w);
  lorem.distributionBuilt = true;
}

// Scales a 32-bit draw to 0..range-1 by keeping the high half of the product: a draw of 0x80000000
// with range 8 gives 4.
unsigned pick(unsigned range) {
  return static_cast<unsigned>((static_cast<uint64_t>(gen_rand(&lorem.seed)) * range) >> 32);
}

// Gives 1 to 2*target-1, clustered around target; never zero, so every sentence has a word and
// every paragraph a sentence.
unsigned about(unsigned target) { return pick(target) + pick(target) + 1; }

// Ends the buffer with a full stop, blanks and a line feed.  With nothing
// left to fill it writes nothing.
void fillTail() {
  size_t r = lorem.capacity - lorem.written;
  if (r == 0) return;
  char *p = lorem.out + lorem.written;
  p[0] = '.';
  if (r >= 3) memset(p + 1, ' ', r - 2);
  if (r >= 2) p[r - 1] = '\n';
  // Marking the buffer full turns later writes into no-ops and ends the paragraph loop.
  lorem.written = lorem.capacity;
}

void putWord(const char *word, const char *separator, bool capitalise) {
  size_t wlen = strlen(word), slen = strlen(separator);
  // A word and its separator go in whole or not at all. With 10 bytes, "Lorem " fits, "ipsum "
  // does not, and the last 4 become a full stop, two blanks and a line feed.
  if (wlen + slen > lorem.capacity - lorem.written) {
    fillTail();
    return;
  }
  char *p = lorem.out + lorem.written;
  memcpy(p, word, wlen);
  if (capitalise) p[0] = static_cast<char>(p[0] - 32);
  memcpy(p + wlen, separator, slen);
  lorem.written += wlen + slen;
}

void putChar(char c) {
  if (lorem.written < lorem.capacity) lorem.out[lorem.written++] = c;
}

void sentence(unsigned nbWordsInSentence) {
  // Comma positions are word indexes, the second always after the first; one beyond the sentence's
  // end has no effect.
  unsigned c1 = about(9);
  unsigned c2 = c1 + about(7);
  bool question = pick(11) == 7;
  for (unsigned i = 0; i < nbWordsInSentence; i++) {
    const char *word = loremWords[lorem.distribution[pick(distributionSize)]];
    const char *sep = " ";
    // Tested before the commas, so the last word gets its end mark even when a comma falls there.
    if (i == nbWordsInSentence - 1) sep = question ? "? " : ". ";
    else if (i == c1 || i == c2) sep = ", ";
    putWord(word, sep, i == 0);
  }
}

void paragraph(unsigned nbSentences) {
  for (unsigned s = 0; s < nbSentences; s++) sentence(about(11));
  putChar('\n');
  putChar('\n');
}

}  // namespace

size_t gen_lorem(void *buffer, size_t size, unsigned seed) {
  lorem.out = static_cast<char *>(buffer);
  lorem.capacity = size;
  lorem.written = 0;
  lorem.seed = seed;
  // Built on the first call and kept for later ones, since it does not depend on the seed;
  // sentences need it, the fixed opening does not.
  if (!lorem.distributionBuilt) buildDistribution();
  for (unsigned w = 0; w <= 18; w++) {
    const char *sep = w == 4 || w == 7 ? ", " : (w == 18 ? ". " : " ");
    putWord(loremWords[w], sep, w == 0);
  }
  while (lorem.written < size) paragraph(about(7));
  return lorem.written;
}
