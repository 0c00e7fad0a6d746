// The zstd command line: start values, environment, invocation names, the
// option tables and their handlers, numeric readers and parameter strings.
#include "cmdline.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Three places share this number: the start value of dictLevel, the fallback of levelFromEnv, and
// the default printed in the usage and benchmark help. A change here moves them together.
constexpr int defaultLevel = 3;
// Start value of dictSizeLimit and the number printed for --maxdict. It has to stay unsigned
// because its help line prints it with %u; the same holds for the selectivity below.
constexpr unsigned defaultMaxDict = 112640;
constexpr unsigned defaultSelectivity = 9;
// Goes into the help text as the top of the plain -# range and the level that --ultra goes beyond.
// The option handlers do not test levels against it: -22 is stored as 22 with or without --ultra.
constexpr int ultraThreshold = 19;

// Numeric overflow and malformed strict values end the process at once.
[[noreturn]] void cliFatal(int level, const char *message) {
  // Callers rely on control not coming back. readU32Arg, strictU32 and the other readers have no
  // error path after this call, and some would go on to use a value that was not set.
  DISPLAY_AT(level, 1, "%s \n", message);
  fflush(stderr);
  exit(1);
}

constexpr const char *overflowU32 = "error: numeric value overflows 32-bit unsigned int";
constexpr const char *overflowSize = "error: numeric value overflows size_t";
constexpr const char *overflowInt = "error: numeric value overflows 32-bit int";
constexpr const char *onlyNumeric =
    "error: only numeric values with optional suffixes K, KB, KiB, M, MB, MiB, G, GB, GiB are allowed";

// Reads digits and an optional multiplier into *out.  Returns false on
// overflow (then *out is untouched); the cursor stops after what was read.
template <class T>
bool readNumber(const char **cursor, T *out) {
  // T must be an unsigned type: all bits set is then its largest value, and the wrap-around test
  // below is well defined. For a signed type this would be -1.
  constexpr T maxValue = static_cast<T>(~static_cast<T>(0));
  T result = 0;
  const char *p = *cursor;
  // No digit is required. Text such as "" or "K" yields 0 and counts as success, so -T with
  // nothing after it gives 0. A caller that needs a real number must look at the first character
  // itself, as readEnvNumber does.
  while (*p >= '0' && *p <= '9') {
    // For 32 bits the limit is 429496729. While reading 4294967300 the prefix 429496730 is refused
    // here, before the multiplication could wrap.
    if (result > maxValue / 10) return false;
    T last = result;
    result = result * 10 + static_cast<T>(*p - '0');
    // Catches overflow by the last digit. 4294967295 fits, but for 4294967296 the prefix 429496729
    // passes the test above, 4294967290 + 6 wraps to 0, and 0 is below the prefix.
    if (result < last) return false;
    p++;
  }
  int shift = 0;
  if (*p == 'K') shift = 10;
  else if (*p == 'M') shift = 20;
  else if (*p == 'G') shift = 30;
  if (shift) {
    // Compared before shifting, so that no high bits get lost. For 32 bits and G the limit is
    // 4294967295 >> 30 = 3: 3G gives 3221225472, and 4G is refused.
    if (result > (maxValue >> shift)) return false;
    result <<= shift;
    p++;
    // Both letters are optional, so K, KB, Ki and KiB all multiply by 1024; there is no decimal
    // multiplier. Whatever follows stays at the cursor for the caller to judge.
    if (*p == 'i') p++;
    if (*p == 'B') p++;
  }
  *cursor = p;
  *out = result;
  return true;
}

// Levels, worker counts and the last benchmark level are ints; larger
// values given on the command line stop at the largest int.
int saturateInt(unsigned value) { return value > INT_MAX ? INT_MAX : static_cast<int>(value); }

}  // namespace

// The texts must be equal, so a library that differs just in its last version number is refused
// too. The function prints and returns false; stopping the program is up to the caller.
bool CLI_checkLibraryVersion(const char *reported, int level) {
  if (strcmp(reported, ZSTD_VERSION_STRING) == 0) return true;
  DISPLAY_AT(level, 1, "Error : incorrect library version (expecting : %s ; actual : %s ) \n", ZSTD_VERSION_STRING,
             reported);
  DISPLAY_AT(level, 1, "Please update library to version %s, or use stand-alone zstd binary \n", ZSTD_VERSION_STRING);
  return false;
}

// Overflow ends the process, but text after the number is left at the cursor. parseShort needs
// that to read several letters from one group, and the key list readers need it to find the next
// comma.
unsigned readU32Arg(const char **cursor, int level) {
  // Needs no start value: readNumber fills it whenever it returns true, and cliFatal does not
  // return.
  unsigned value;
  if (!readNumber(cursor, &value)) cliFatal(level, overflowU32);
  return value;
}

// Turns the result of readNumber round: 0 is success and 1 is overflow, so callers test it like an
// error code. It prints nothing, which lets the environment readers warn and carry on where
// command line readers stop.
int readU32ArgChecked(const char **cursor, unsigned *out) { return readNumber(cursor, out) ? 0 : 1; }

size_t readSizeArg(const char **cursor, int level) {
  size_t value;
  if (!readNumber(cursor, &value)) cliFatal(level, overflowSize);
  return value;
}

// Used for the adaptation bounds, which may be negative levels. A leading minus is accepted, a
// plus is not.
int readIntArg(const char **cursor, int level) {
  bool negative = false;
  if (**cursor == '-') {
    negative = true;
    (*cursor)++;
  }
  unsigned magnitude;
  // The magnitude is looked at only after readNumber has set it. Holding it to INT_MAX for both
  // signs keeps the negation below from overflowing; it also means that -2147483648 is refused.
  if (!readNumber(cursor, &magnitude) || magnitude > INT_MAX) cliFatal(level, overflowInt);
  return negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
}

// ---- environment ----

namespace {

// Keeps the two kinds of failure apart so that each caller can print its own message for them.
enum class EnvNumber { ok, tooLarge, invalid };

// Reads an unsigned decimal (with multiplier) that must fill the whole text.
EnvNumber readEnvNumber(const char *text, unsigned *value) {
  // Without this test an empty variable would read as 0, since readNumber accepts text without
  // digits. It also refuses a sign: "+-5" fails once levelFromEnv has taken the plus, and "-2" is
  // no worker count.
  if (!(*text >= '0' && *text <= '9')) return EnvNumber::invalid;
  if (readU32ArgChecked(&text, value)) return EnvNumber::tooLarge;
  // "8" is ok and "2K" gives 2048, while "8x" or "8 " leaves text over and is invalid. In the
  // invalid case *value may already be written, so callers must go by the result.
  return *text == '\0' ? EnvNumber::ok : EnvNumber::invalid;
}

// A missing or unusable ZSTD_CLEVEL gives defaultLevel, with a warning for the unusable one and no
// exit. The number is not held to the library's level range here: 99 comes back as 99.
int levelFromEnv(int level) {
  const char *name = "ZSTD_CLEVEL";
  const char *env = getenv(name);
  if (!env) return defaultLevel;
  const char *p = env;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    p++;
  } else if (*p == '+') {
    p++;
  }
  unsigned value = 0;
  switch (readEnvNumber(p, &value)) {
    case EnvNumber::ok:
      // saturateInt comes before the minus, so the lowest possible result is -INT_MAX and the
      // negation cannot overflow.
      return negative ? -saturateInt(value) : saturateInt(value);
    case EnvNumber::tooLarge:
      DISPLAY_AT(level, 2, "Ignore environment variable setting %s=%s: numeric value too large \n", name, env);
      break;
    case EnvNumber::invalid:
      DISPLAY_AT(level, 2, "Ignore environment variable setting %s=%s: not a valid integer value \n", name, env);
      break;
  }
  return defaultLevel;
}

}  // namespace

// The caller chooses what "not set" looks like. CLI_initState passes -1 so that it differs from a
// real count, while CLI_defaultWorkers passes a computed number. A variable set to 0 is returned
// as 0, not as the fallback.
int CLI_workersFromEnv(int fallback, int level) {
  const char *name = "ZSTD_NBTHREADS";
  const char *env = getenv(name);
  if (!env) return fallback;
  unsigned value = 0;
  switch (readEnvNumber(env, &value)) {
    case EnvNumber::ok:
      return saturateInt(value);
    case EnvNumber::tooLarge:
      DISPLAY_AT(level, 2, "Ignore environment variable setting %s=%s: numeric value too large \n", name, env);
      break;
    case EnvNumber::invalid:
      DISPLAY_AT(level, 2, "Ignore environment variable setting %s=%s: not a valid unsigned value \n", name, env);
      break;
  }
  return fallback;
}

int CLI_defaultWorkers(int level) {
  int quarter = UTIL_logicalCoreCount() / 4;
  // A quarter of the logical cores, held between 1 and 4: 2 cores give 0 and so 1, 8 cores give 2,
  // 64 cores give 16 and so 4. A count from ZSTD_NBTHREADS replaces the result and is not held to
  // 4.
  int fallback = quarter < 1 ? 1 : (quarter > 4 ? 4 : quarter);
  return CLI_workersFromEnv(fallback, level);
}

bool CLI_nameMatches(const char *invokedName, const char *alias) {
  size_t len = strlen(alias);
  // A plain prefix test would take "xzcat" for "xz". The character after the alias must end the
  // name or begin an extension, so "unzstd.exe" still matches "unzstd". Reading invokedName[len]
  // stays in bounds because strncmp has just found len equal characters before it.
  return strncmp(invokedName, alias, len) == 0 && (invokedName[len] == '\0' || invokedName[len] == '.');
}

// ---- start values and invocation names ----

namespace {

// Returns a pointer into argv0, or to the literal when argv0 is null. Nothing is copied, so the
// argument text must outlive the state that keeps this pointer. The second search starts from the
// result of the first, so one path may mix both separators.
const char *baseName(const char *argv0) {
  const char *name = argv0 ? argv0 : "zstd";
  if (const char *slash = strrchr(name, '/')) name = slash + 1;
  if (const char *backslash = strrchr(name, '\\')) name = backslash + 1;
  return name;
}

// Shared by the three cat names. It runs before the options are read, so -v and -q count from
// display level 1, and a later -o still replaces the output name.
void actAsCat(CliState *s) {
  s->opMode = OpMode::decompress;
  s->now.overwrite = true;
  s->stdoutConsoleOk = true;
  s->keepLinks = true;
  s->now.passThroughMode = 1;
  s->displayLevel = 1;
  s->outputName = STDOUT_NAME;
}

enum class Alias { zstdmt, unzstd, zstdcat, zcat, gzip, gunzip, gzcat, lzma, unlzma, xz, unxz, lz4, unlz4 };

struct AliasRow {
  const char *name;
  Alias id;
};

// A name added here needs a case in applyAlias. One that should act like cat also belongs in
// isCatName, which repeats those three names for the help text.
constexpr AliasRow aliasTable[] = {
    {"zstdmt",  Alias::zstdmt},
    {"unzstd",  Alias::unzstd},
    {"zstdcat", Alias::zstdcat},
    {"zcat",    Alias::zcat},
    {"gzip",    Alias::gzip},
    {"gunzip",  Alias::gunzip},
    {"gzcat",   Alias::gzcat},
    {"lzma",    Alias::lzma},
    {"unlzma",  Alias::unlzma},
    {"xz",      Alias::xz},
    {"unxz",    Alias::unxz},
    {"lz4",     Alias::lz4},
    {"unlz4",   Alias::unlz4},
};

void applyAlias(CliState *s, Alias id) {
  switch (id) {
    // 0 stands for one worker per core, as the help says for -T0. It replaces a count from
    // ZSTD_NBTHREADS because names are applied after the environment. Unlike setWorkers, this
    // leaves threadsRequested false.
    case Alias::zstdmt: s->nbWorkers = 0; break;
    case Alias::unzstd: s->opMode = OpMode::decompress; break;
    case Alias::zstdcat:
    case Alias::zcat:
    case Alias::gzcat: actAsCat(s); break;
    case Alias::gzip:
      s->compressionFormat = formatGzip;
      s->outputSuffix = ".gz";
      s->removeSource = true;
      // Both levels are set, so ZSTD_CLEVEL has no effect under this name. An explicit -# still
      // wins, since options are read later.
      s->cLevel = 6;
      s->dictLevel = 6;
      break;
    case Alias::gunzip:
      s->opMode = OpMode::decompress;
      s->removeSource = true;
      break;
    case Alias::lzma:
      s->compressionFormat = formatLzma;
      s->outputSuffix = ".lzma";
      s->removeSource = true;
      break;
    case Alias::unlzma:
      s->opMode = OpMode::decompress;
      s->compressionFormat = formatLzma;
      s->removeSource = true;
      break;
    case Alias::xz:
      s->compressionFormat = formatXz;
      s->outputSuffix = ".xz";
      s->removeSource = true;
      break;
    case Alias::unxz:
      s->opMode = OpMode::decompress;
      s->compressionFormat = formatXz;
      s->removeSource = true;
      break;
    case Alias::lz4:
      s->compressionFormat = formatLz4;
      s->outputSuffix = ".lz4";
      break;
    case Alias::unlz4:
      s->opMode = OpMode::decompress;
      s->compressionFormat = formatLz4;
      break;
  }
}

ZDICT_cover_params_t defaultCover() {
  ZDICT_cover_params_t p;
  memset(&p, 0, sizeof p);
  p.d = 8;
  p.steps = 4;
  p.splitPoint = 1.0;
  p.shrinkDictMaxRegression = 1;
  return p;
}

// A plain --train uses these values because it leaves the settings alone. --train-fastcover clears
// them, with or without a key list, so d=8 and f=20 do not carry over to it. Here k stays 0 from
// the memset.
ZDICT_fastCover_params_t defaultFastCover() {
  ZDICT_fastCover_params_t p;
  memset(&p, 0, sizeof p);
  p.d = 8;
  p.f = 20;
  p.steps = 4;
  p.splitPoint = 0.75;
  p.accel = 1;
  p.shrinkDictMaxRegression = 1;
  return p;
}

}  // namespace

// Must run before CLI_parseArgs. Values are laid down in rising priority: fixed start values and
// the environment first, then the name the program was run by; the options parsed afterwards
// override them all.
void CLI_initState(CliState *s, const char *argv0) {
  // Zero also serves as "not chosen" for fields not named below, such as comprParams,
  // useRowMatchFinder and mapDictionary. Clearing by bytes requires CliState to stay a plain
  // struct: a member with its own constructor, such as std::string, would be corrupted.
  memset(s, 0, sizeof *s);
  s->displayLevel = DISPLAY_startLevel;
  s->opMode = OpMode::compress;
  // Takes the display level for its warnings, so displayLevel has to be set first.
  s->cLevel = levelFromEnv(s->displayLevel);
  // The environment level goes to cLevel alone. dictLevel stays at 3 until -#, --fast=# or the
  // gzip name changes it.
  s->dictLevel = defaultLevel;
  // One below the lowest level of the library, so that no real level can be mistaken for "no -e
  // given".
  s->lastLevel = ZSTD_minCLevel() - 1;
  s->nbWorkers = CLI_workersFromEnv(-1, s->displayLevel);
  s->coreKind = CoreKind::physical;
  s->outputSuffix = ".zst";
  s->compressionFormat = formatZstd;
  // These three need a marker of their own because zero can be a real choice: --max stores 0 in
  // ldmHashRateLog. ldmHashLog and ldmMinMatch simply stay at 0 from the memset.
  s->overlapLog = FIO_paramUnset;
  s->ldmBucketSizeLog = FIO_paramUnset;
  s->ldmHashRateLog = FIO_paramUnset;
  s->adaptLow = ZSTD_minCLevel();
  s->adaptHigh = ZSTD_maxCLevel();
  s->contentSize = true;
  s->trainAlgo = TrainAlgo::fastcover;
  s->coverSettings = defaultCover();
  s->fastCoverSettings = defaultFastCover();
  s->dictSelectivity = defaultSelectivity;
  s->dictSizeLimit = defaultMaxDict;
  s->benchSeconds = 3;
  // A ratio read by -P is 0 or more, so a negative number shows that none was given.
  s->syntheticRatio = -1.0;
  s->benchSettings = BENCH_defaultSettings();
  // -1 marks a switch that no option has touched. 0 cannot do that, being the "off" value stored
  // by --no-check or --no-asyncio. The values follow the member order of CliNowSettings, so a
  // member added there needs its place here.
  s->now = CliNowSettings{false, -1, -1, -1, -1, -1, -1};
  s->invokedName = baseName(argv0);
  // Comes last so that the name can override what was set above. No break is needed:
  // CLI_nameMatches wants the whole name up to a dot, so at most one row fits.
  for (const AliasRow &row : aliasTable)
    if (CLI_nameMatches(s->invokedName, row.name)) applyAlias(s, row.id);
}

// ---- parameter strings ----

namespace {

// True, and the cursor moved past the key, when the text starts with it.
bool takeKey(const char **cursor, const char *key) {
  // The cursor stays where it was when the key does not match, which lets callers try one key
  // after another on the same text.
  size_t len = strlen(key);
  if (strncmp(*cursor, key, len) != 0) return false;
  *cursor += len;
  return true;
}

// After a value: a comma continues the list, the end closes it.  Returns 1
// to continue, 0 at the end, -1 on anything else.
int afterValue(const char **cursor) {
  // A trailing comma also returns 1. The caller's next round then finds no key at the end of the
  // text and refuses the list, so "wlog=23," is an error.
  if (**cursor == ',') {
    (*cursor)++;
    return 1;
  }
  return **cursor == '\0' ? 0 : -1;
}

// The settings a --zstd= key sets.
enum class ZstdField {
  windowLog,
  chainLog,
  hashLog,
  searchLog,
  minMatch,
  targetLength,
  strategy,
  overlapLog,
  ldmHashLog,
  ldmMinMatch,
  ldmBucketSizeLog,
  ldmHashRateLog,
};

struct ZstdKey {
  const char *longKey;
  const char *shortKey;
  ZstdField field;
};

// Each spelling ends in "=", so none can be the beginning of another and the order of the rows
// does not matter. A new row needs a ZstdField value and a case in setZstdField.
constexpr ZstdKey zstdKeys[] = {
    {"windowLog=",        "wlog=",   ZstdField::windowLog},
    {"chainLog=",         "clog=",   ZstdField::chainLog},
    {"hashLog=",          "hlog=",   ZstdField::hashLog},
    {"searchLog=",        "slog=",   ZstdField::searchLog},
    {"minMatch=",         "mml=",    ZstdField::minMatch},
    {"targetLength=",     "tlen=",   ZstdField::targetLength},
    {"strategy=",         "strat=",  ZstdField::strategy},
    {"overlapLog=",       "ovlog=",  ZstdField::overlapLog},
    {"ldmHashLog=",       "lhlog=",  ZstdField::ldmHashLog},
    {"ldmMinMatch=",      "lmml=",   ZstdField::ldmMinMatch},
    {"ldmBucketSizeLog=", "lblog=",  ZstdField::ldmBucketSizeLog},
    {"ldmHashRateLog=",   "lhrlog=", ZstdField::ldmHashRateLog},
};

// Stores the value of one key.
void setZstdField(CliState *s, ZstdField field, unsigned value) {
  // Apart from the strategy, numbers are stored as given, with no range test. A repeated key
  // overwrites the earlier value, and "wlog=0" puts windowLog back to its unset state, which a
  // later --long then fills.
  switch (field) {
    case ZstdField::windowLog: s->comprParams.windowLog = value; return;
    case ZstdField::chainLog: s->comprParams.chainLog = value; return;
    case ZstdField::hashLog: s->comprParams.hashLog = value; return;
    case ZstdField::searchLog: s->comprParams.searchLog = value; return;
    case ZstdField::minMatch: s->comprParams.minMatch = value; return;
    case ZstdField::targetLength: s->comprParams.targetLength = value; return;
    case ZstdField::strategy:
      // The strategy type holds 0 to 15; a larger number stops at 15, which
      // the library refuses like the number given.
      s->comprParams.strategy = static_cast<ZSTD_strategy>(value > 15 ? 15 : value);
      return;
    case ZstdField::overlapLog: s->overlapLog = value; return;
    case ZstdField::ldmHashLog: s->ldmHashLog = value; return;
    case ZstdField::ldmMinMatch: s->ldmMinMatch = value; return;
    case ZstdField::ldmBucketSizeLog: s->ldmBucketSizeLog = value; return;
    case ZstdField::ldmHashRateLog: s->ldmHashRateLog = value; return;
  }
}

// The shrink key of the trainers: alone it means a regression of 1.
void readShrink(const char **cursor, unsigned *shrinkDict, unsigned *maxRegression, int level) {
  *shrinkDict = 1;
  *maxRegression = 1;
  // "shrink" alone leaves the cursor on the comma or the end, and "shrink=5" stores a regression
  // of 5. In "shrinks" the cursor stays on the last letter, which afterValue then refuses.
  if (**cursor == '=') {
    (*cursor)++;
    *maxRegression = readU32Arg(cursor, level);
  }
}

// ZDICT_cover_params_t has no f or accel member, so there is nothing to store. Returning false
// turns "f=20" in a --train-cover list into bad usage. readTrainerKeys picks between the two
// overloads by the type of its params.
bool readFastOnlyKey(const char **, ZDICT_cover_params_t *, int) { return false; }

bool readFastOnlyKey(const char **cursor, ZDICT_fastCover_params_t *params, int level) {
  if (takeKey(cursor, "f=")) params->f = readU32Arg(cursor, level);
  else if (takeKey(cursor, "accel=")) params->accel = readU32Arg(cursor, level);
  else return false;
  return true;
}

}  // namespace

// Keys are stored as they are read: "wlog=23,strat=6" sets two fields in turn. When false is
// returned the state already holds the keys before the bad one, so the caller has to give up the
// parse. Empty text is refused.
bool readZstdParams(const char *text, CliState *s) {
  const char *p = text;
  for (;;) {
    const ZstdKey *found = nullptr;
    for (const ZstdKey &key : zstdKeys) {
      // takeKey moves p when it succeeds. The short name is tried just when the long one has
      // failed, with p still at the start of the key.
      if (takeKey(&p, key.longKey) || takeKey(&p, key.shortKey)) {
        found = &key;
        break;
      }
    }
    if (!found) {
      DISPLAY_AT(s->displayLevel, 4, "invalid compression parameter \n");
      return false;
    }
    // A number too large for 32 bits does not lead to false: readU32Arg ends the process with its
    // own message.
    setZstdField(s, found->field, readU32Arg(&p, s->displayLevel));
    int next = afterValue(&p);
    if (next < 0) return false;
    if (next == 0) return true;
  }
}

// Writes straight into the caller's bounds, even when it later returns false. A side the text does
// not name keeps its present value, from CLI_initState or an earlier --adapt=, and still takes
// part in the final comparison.
bool readAdaptBounds(const char *text, int *adaptLow, int *adaptHigh, int level) {
  const char *p = text;
  for (;;) {
    if (takeKey(&p, "min=")) {
      *adaptLow = readIntArg(&p, level);
    } else if (takeKey(&p, "max=")) {
      *adaptHigh = readIntArg(&p, level);
    } else {
      DISPLAY_AT(level, 4, "invalid compression parameter \n");
      return false;
    }
    int next = afterValue(&p);
    if (next < 0) return false;
    if (next == 0) break;
  }
  // Clamping comes before the comparison. "min=50,max=60" brings both down to ZSTD_maxCLevel() and
  // passes, since equal bounds are allowed; "min=9,max=5" lies within the range, stays out of
  // order and is refused.
  int lo = ZSTD_minCLevel(), hi = ZSTD_maxCLevel();
  if (*adaptLow < lo) *adaptLow = lo;
  if (*adaptLow > hi) *adaptLow = hi;
  if (*adaptHigh < lo) *adaptHigh = lo;
  if (*adaptHigh > hi) *adaptHigh = hi;
  if (*adaptLow > *adaptHigh) {
    DISPLAY_AT(level, 4, "incoherent adaptation limits \n");
    return false;
  }
  return true;
}

namespace {

// The key lists of both cover trainers; the fast one also knows f= and
// accel=.  Returns false on anything that is not a key list.
template <class Params>
bool readTrainerKeys(const char *text, Params *params, int level) {
  // A key list starts from zero, not from the defaults of CLI_initState: "k=200" leaves d at 0
  // instead of 8.
  memset(params, 0, sizeof *params);
  const char *p = text;
  for (;;) {
    // No key here is the beginning of another, so the order of the tests is free. split is given
    // in percent: "split=75" becomes 0.75.
    if (takeKey(&p, "k=")) params->k = readU32Arg(&p, level);
    else if (takeKey(&p, "d=")) params->d = readU32Arg(&p, level);
    else if (takeKey(&p, "steps=")) params->steps = readU32Arg(&p, level);
    else if (takeKey(&p, "split=")) params->splitPoint = readU32Arg(&p, level) / 100.0;
    else if (takeKey(&p, "shrink")) readShrink(&p, &params->shrinkDict, &params->shrinkDictMaxRegression, level);
    else if (!readFastOnlyKey(&p, params, level)) return false;
    int next = afterValue(&p);
    if (next < 0) return false;
    if (next == 0) return true;
  }
}

}  // namespace

bool readCoverSpec(const char *text, ZDICT_cover_params_t *params, int level) {
  if (!readTrainerKeys(text, params, level)) return false;
  DISPLAY_AT(level, 4, "cover: k=%u\nd=%u\nsteps=%u\nsplit=%u\nshrink%u\n", params->k, params->d, params->steps,
             static_cast<unsigned>(params->splitPoint * 100), params->shrinkDictMaxRegression);
  return true;
}

bool readFastCoverSpec(const char *text, ZDICT_fastCover_params_t *params, int level) {
  if (!readTrainerKeys(text, params, level)) return false;
  DISPLAY_AT(level, 4, "cover: k=%u\nd=%u\nf=%u\nsteps=%u\nsplit=%u\naccel=%u\nshrink=%u\n", params->k, params->d,
             params->f, params->steps, static_cast<unsigned>(params->splitPoint * 100), params->accel,
             params->shrinkDictMaxRegression);
  return true;
}

// Takes one pair, not a list, under either spelling of the key.
bool readLegacySpec(const char *text, unsigned *selectivity, int level) {
  const char *p = text;
  if (!takeKey(&p, "s=") && !takeKey(&p, "selectivity=")) return false;
  *selectivity = readU32Arg(&p, level);
  // Even a comma is refused, as no second key exists. *selectivity has been overwritten by then,
  // so the caller must stop on false.
  if (*p != '\0') return false;
  DISPLAY_AT(level, 4, "legacy: selectivity=%u\n", *selectivity);
  return true;
}

// ---- long options ----

namespace {

// exact wants the whole argument to equal the name; prefix allows more text after it, which is
// then handled according to the ArgKind.
enum class Match { exact, prefix };

// How an option takes its value: none, the rest of the argument after the
// name (own syntax), or a value by the next-field rule as text, strict
// 32-bit number or strict size.
enum class ArgKind { none, rest, text, u32, size };

enum class Flag {
  list, compress, decompress, force, version, help, verbose, quiet, toStdout, ultra, check, noCheck,
  sparse, noSparse, passThrough, noPassThrough, test, asyncio, noAsyncio, train, noDictID, keep, rm,
  priorityRt, showDefaultCparams, contentSize, noContentSize, adapt, noRowMatchFinder, rowMatchFinder,
  singleThread, formatZstd, mmapDict, noMmapDict, rsyncable, compressLiterals, noCompressLiterals,
  noProgress, progress, excludeCompressed, fakeStdinConsole, fakeStdoutConsole, fakeStderrConsole,
  traceFileStat, max,
};
enum class Rest { adaptBounds, trainCover, trainFastCover, trainLegacy, zstdParams, longWindow, fast };
enum class Text { outputDirFlat, autoThreads, trace, patchFrom, patchApply, fileList };
enum class U32 { threads, memLimitDecompress, memLimit, memory, maxDict, dictID };
enum class Size { blockSize, split, jobSize, streamSize, targetCBlockSize, sizeHint };

// The id has a meaning only together with kind: the enums below Match and ArgKind each count from
// 0, so the same number stands for different options in each of them.
struct LongOption {
  const char *name;
  Match match;
  ArgKind kind;
  int id;
};

// The overloads derive match and kind from the type of the enum, so a row cannot pair an id with
// the wrong kind. parseLong relies on this when it casts the id back. A further enum needs an
// overload here and a case there.
constexpr LongOption opt(const char *name, Flag id) { return {name, Match::exact, ArgKind::none, static_cast<int>(id)}; }
constexpr LongOption opt(const char *name, Rest id) { return {name, Match::prefix, ArgKind::rest, static_cast<int>(id)}; }
constexpr LongOption opt(const char *name, Text id) { return {name, Match::prefix, ArgKind::text, static_cast<int>(id)}; }
constexpr LongOption opt(const char *name, U32 id) { return {name, Match::prefix, ArgKind::u32, static_cast<int>(id)}; }
constexpr LongOption opt(const char *name, Size id) { return {name, Match::prefix, ArgKind::size, static_cast<int>(id)}; }

// First match wins: overlapping prefixes are ordered longest first.
constexpr LongOption longOptions[] = {
    opt("--list",                           Flag::list),
    opt("--compress",                       Flag::compress),
    opt("--decompress",                     Flag::decompress),
    opt("--uncompress",                     Flag::decompress),
    opt("--force",                          Flag::force),
    opt("--version",                        Flag::version),
    opt("--help",                           Flag::help),
    opt("--verbose",                        Flag::verbose),
    opt("--quiet",                          Flag::quiet),
    opt("--stdout",                         Flag::toStdout),
    opt("--ultra",                          Flag::ultra),
    opt("--check",                          Flag::check),
    opt("--no-check",                       Flag::noCheck),
    opt("--sparse",                         Flag::sparse),
    opt("--no-sparse",                      Flag::noSparse),
    opt("--pass-through",                   Flag::passThrough),
    opt("--no-pass-through",                Flag::noPassThrough),
    opt("--test",                           Flag::test),
    opt("--asyncio",                        Flag::asyncio),
    opt("--no-asyncio",                     Flag::noAsyncio),
    opt("--train",                          Flag::train),
    opt("--no-dictID",                      Flag::noDictID),
    opt("--keep",                           Flag::keep),
    opt("--rm",                             Flag::rm),
    opt("--priority=rt",                    Flag::priorityRt),
    opt("--show-default-cparams",           Flag::showDefaultCparams),
    opt("--content-size",                   Flag::contentSize),
    opt("--no-content-size",                Flag::noContentSize),
    opt("--adapt",                          Flag::adapt),
    opt("--no-row-match-finder",            Flag::noRowMatchFinder),
    opt("--row-match-finder",               Flag::rowMatchFinder),
    opt("--adapt=",                         Rest::adaptBounds),
    opt("--single-thread",                  Flag::singleThread),
    opt("--format=zstd",                    Flag::formatZstd),
    opt("--mmap-dict",                      Flag::mmapDict),
    opt("--no-mmap-dict",                   Flag::noMmapDict),
    opt("--rsyncable",                      Flag::rsyncable),
    opt("--compress-literals",              Flag::compressLiterals),
    opt("--no-compress-literals",           Flag::noCompressLiterals),
    opt("--no-progress",                    Flag::noProgress),
    opt("--progress",                       Flag::progress),
    opt("--exclude-compressed",             Flag::excludeCompressed),
    opt("--fake-stdin-is-console",          Flag::fakeStdinConsole),
    opt("--fake-stdout-is-console",         Flag::fakeStdoutConsole),
    opt("--fake-stderr-is-console",         Flag::fakeStderrConsole),
    opt("--trace-file-stat",                Flag::traceFileStat),
    opt("--max",                            Flag::max),
    opt("--train-cover",                    Rest::trainCover),
    opt("--train-fastcover",                Rest::trainFastCover),
    opt("--train-legacy",                   Rest::trainLegacy),
    opt("--threads",                        U32::threads),
    opt("--memlimit-decompress",            U32::memLimitDecompress),
    opt("--memlimit",                       U32::memLimit),
    opt("--memory",                         U32::memory),
    opt("--block-size",                     Size::blockSize),
    opt("--split",                          Size::split),
    opt("--jobsize",                        Size::jobSize),
    opt("--maxdict",                        U32::maxDict),
    opt("--dictID",                         U32::dictID),
    opt("--zstd=",                          Rest::zstdParams),
    opt("--stream-size",                    Size::streamSize),
    opt("--target-compressed-block-size",   Size::targetCBlockSize),
    opt("--size-hint",                      Size::sizeHint),
    opt("--output-dir-flat",                Text::outputDirFlat),
    opt("--auto-threads",                   Text::autoThreads),
    opt("--trace",                          Text::trace),
    opt("--patch-from",                     Text::patchFrom),
    opt("--patch-apply",                    Text::patchApply),
    opt("--long",                           Rest::longWindow),
    opt("--fast",                           Rest::fast),
    opt("--filelist",                       Text::fileList),
};

// The last option wins: -c after "-o out" writes to stdout, and "-o out" after -c writes to the
// file. stdoutConsoleOk stays set in both cases.
void setOutputToStdout(CliState *s) {
  s->stdoutConsoleOk = true;
  s->outputName = STDOUT_NAME;
}

void setForce(CliState *s) {
  s->now.overwrite = true;
  s->stdinConsoleOk = true;
  s->stdoutConsoleOk = true;
  s->keepLinks = true;
  s->blockDevicesOk = true;
}

void selectTraining(CliState *s, TrainAlgo algo) {
  s->opMode = OpMode::train;
  // Keeps a name given earlier, while a later -o replaces this one. The text repeats
  // defaultDictName, which the help prints, so the two have to change together, as does the copy
  // under --train.
  if (!s->outputName) s->outputName = "dictionary";
  s->trainAlgo = algo;
}

// Both fields are replaced on each call, so "-T4 -T1" ends with one worker and no request. Every
// number but 1 counts as a request, 0 included. Counts above INT_MAX stop there.
void setWorkers(CliState *s, unsigned value) {
  s->nbWorkers = saturateInt(value);
  s->threadsRequested = value != 1;
}

// Most cases store into the state and let parsing go on. Version and help return at once, and
// arguments after them are not read: --quiet must stand before --version to be counted.
ParseResult handleFlag(CliState *s, Flag id) {
  switch (id) {
    case Flag::list: s->opMode = OpMode::list; break;
    case Flag::compress: s->opMode = OpMode::compress; break;
    case Flag::decompress: s->opMode = OpMode::decompress; break;
    case Flag::force: setForce(s); break;
    case Flag::version: return ParseResult::version;
    case Flag::help: return ParseResult::longHelp;
    case Flag::verbose: s->displayLevel++; break;
    case Flag::quiet: s->displayLevel--; break;
    case Flag::toStdout: setOutputToStdout(s); break;
    case Flag::ultra: s->ultraLevels = true; break;
    case Flag::check: s->now.checksumFlag = 2; break;
    case Flag::noCheck: s->now.checksumFlag = 0; break;
    case Flag::sparse: s->now.sparseMode = 2; break;
    case Flag::noSparse: s->now.sparseMode = 0; break;
    case Flag::passThrough: s->now.passThroughMode = 1; break;
    case Flag::noPassThrough: s->now.passThroughMode = 0; break;
    case Flag::test: s->opMode = OpMode::test; break;
    case Flag::asyncio: s->now.asyncEnabled = 1; break;
    case Flag::noAsyncio: s->now.asyncEnabled = 0; break;
    // Leaves trainAlgo alone, unlike selectTraining. "--train-cover --train" therefore still uses
    // cover, and --train by itself uses the start value, fastcover.
    case Flag::train:
      s->opMode = OpMode::train;
      if (!s->outputName) s->outputName = "dictionary";
      break;
    case Flag::noDictID: s->now.dictIDFlag = 0; break;
    case Flag::keep: s->removeSource = false; break;
    case Flag::rm: s->removeSource = true; break;
    case Flag::priorityRt: s->realTimePriority = true; break;
    case Flag::showDefaultCparams: s->showParams = true; break;
    case Flag::contentSize: s->contentSize = true; break;
    case Flag::noContentSize: s->contentSize = false; break;
    case Flag::adapt: s->adaptMode = true; break;
    // 1 switches on and 2 switches off, with 0 from CLI_initState meaning no choice. mapDictionary
    // and literalCompressionMode follow the same scheme.
    case Flag::noRowMatchFinder: s->useRowMatchFinder = 2; break;
    case Flag::rowMatchFinder: s->useRowMatchFinder = 1; break;
    case Flag::singleThread:
      // 0 workers alone would look like -T0, one per core; singleThreadMode tells the two apart. A
      // later -T# changes the count but leaves singleThreadMode set.
      s->nbWorkers = 0;
      s->singleThreadMode = true;
      break;
    case Flag::formatZstd:
      s->compressionFormat = formatZstd;
      s->outputSuffix = ".zst";
      break;
    case Flag::mmapDict: s->mapDictionary = 1; break;
    case Flag::noMmapDict: s->mapDictionary = 2; break;
    case Flag::rsyncable: s->rsyncable = true; break;
    case Flag::compressLiterals: s->literalCompressionMode = 1; break;
    case Flag::noCompressLiterals: s->literalCompressionMode = 2; break;
    // The numbers run the other way from the switches above: here 1 hides the counter and 2 shows
    // it.
    case Flag::noProgress: s->progressChoice = 1; break;
    case Flag::progress: s->progressChoice = 2; break;
    case Flag::excludeCompressed: s->now.skipCompressed = 1; break;
    case Flag::fakeStdinConsole: UTIL_pretendConsole(stdin); break;
    case Flag::fakeStdoutConsole: UTIL_pretendConsole(stdout); break;
    case Flag::fakeStderrConsole: UTIL_pretendConsole(stderr); break;
    case Flag::traceFileStat: UTIL_enableFileStatTrace(); break;
    // Sets parameters and leaves cLevel as it is. Values given before --max are overwritten, and
    // later --zstd= keys can still adjust them. A later --long=# does not change the window,
    // because windowLog is no longer 0.
    case Flag::max:
      s->ultraLevels = true;
      s->ldmFlag = true;
      s->comprParams.windowLog = 31;
      s->comprParams.chainLog = 30;
      s->comprParams.hashLog = 30;
      s->comprParams.searchLog = 30;
      s->comprParams.minMatch = 3;
      s->comprParams.targetLength = 131072;
      s->comprParams.strategy = static_cast<ZSTD_strategy>(9);
      s->overlapLog = 9;
      s->ldmHashLog = 30;
      s->ldmHashRateLog = 0;
      s->ldmMinMatch = 16;
      s->ldmBucketSizeLog = 8;
      break;
  }
  return ParseResult::ok;
}

// Options with their own syntax after the name.  `rest` is what follows the
// name; false means bad usage.
bool handleRest(CliState *s, Rest id, const char *rest) {
  switch (id) {
    case Rest::adaptBounds:
      // adaptMode is switched on only after the list has been accepted. The plain --adapt flag
      // sets the same field and keeps the bounds as they are.
      if (!readAdaptBounds(rest, &s->adaptLow, &s->adaptHigh, s->displayLevel)) return false;
      s->adaptMode = true;
      return true;
    case Rest::trainCover:
      selectTraining(s, TrainAlgo::cover);
      // The bare option clears the settings, just as a key list does before reading its first key,
      // so both forms start from the same zeros.
      if (*rest == '\0') {
        memset(&s->coverSettings, 0, sizeof s->coverSettings);
        return true;
      }
      // The text after the name must begin with "=", which keeps something like "--train-coverage"
      // from being taken for this option. The mode has been changed by then, but false ends the
      // parse.
      return *rest == '=' && readCoverSpec(rest + 1, &s->coverSettings, s->displayLevel);
    case Rest::trainFastCover:
      selectTraining(s, TrainAlgo::fastcover);
      if (*rest == '\0') {
        memset(&s->fastCoverSettings, 0, sizeof s->fastCoverSettings);
        return true;
      }
      return *rest == '=' && readFastCoverSpec(rest + 1, &s->fastCoverSettings, s->displayLevel);
    case Rest::trainLegacy:
      selectTraining(s, TrainAlgo::legacy);
      if (*rest == '\0') return true;
      return *rest == '=' && readLegacySpec(rest + 1, &s->dictSelectivity, s->displayLevel);
    case Rest::zstdParams:
      // The format is set only for an accepted list. It moves the state back to zstd when the
      // program was run under a name such as xz.
      if (!readZstdParams(rest, s)) return false;
      s->compressionFormat = formatZstd;
      return true;
    case Rest::longWindow: {
      unsigned windowLog = 27;
      if (*rest == '=') {
        rest++;
        if (readU32ArgChecked(&rest, &windowLog)) cliFatal(s->displayLevel, overflowU32);
      } else if (*rest != '\0') {
        return false;
      }
      s->ldmFlag = true;
      s->ultraLevels = true;
      // A window that is already set stays. Both "--zstd=wlog=24 --long=30" and the reverse order
      // end with 24, the second because --zstd= overwrites. Of two --long options with nonzero
      // numbers the first one counts.
      if (s->comprParams.windowLog == 0) s->comprParams.windowLog = windowLog;
      return true;
    }
    case Rest::fast: {
      if (*rest == '\0') {
        s->cLevel = -1;
        return true;
      }
      if (*rest != '=') return false;
      rest++;
      unsigned n = 0;
      if (readU32ArgChecked(&rest, &n)) cliFatal(s->displayLevel, overflowU32);
      // The lowest level is negative, so its negation is the largest number that --fast=# can
      // mean. Larger input stops there: "--fast=3" gives level -3, and a huge number gives
      // ZSTD_minCLevel().
      unsigned fastest = static_cast<unsigned>(-ZSTD_minCLevel());
      if (n > fastest) n = fastest;
      // Level 0 is not a fast level, so "--fast=0" is bad usage. "--fast=" ends here too, since
      // reading no digits leaves n at 0.
      if (n == 0) return false;
      s->cLevel = s->dictLevel = -static_cast<int>(n);
      return true;
    }
  }
  return false;
}

// Text values.  Returns ok, or failed after printing its message.
ParseResult handleText(CliState *s, Text id, const char *value, FileNameTable *listFileNames) {
  switch (id) {
    case Text::outputDirFlat:
      if (*value == '\0') {
        DISPLAY_AT(s->displayLevel, 1,
                   "error: output dir cannot be empty string (did you mean to pass '.' instead?)\n");
        return ParseResult::failed;
      }
      // Stores a pointer into the argument text, not a copy, as the patch, output and dictionary
      // names do. The argv strings must stay valid for as long as the state is used.
      s->flatOutputDir = value;
      break;
    case Text::autoThreads:
      if (strcmp(value, "logical") == 0) s->coreKind = CoreKind::logical;
      break;
    case Text::trace:
      break;
    case Text::patchFrom:
      s->patchRefName = value;
      s->ultraLevels = true;
      break;
    case Text::patchApply:
      s->patchRefName = value;
      s->opMode = OpMode::decompress;
      // The u suffix matters: 2147483648 fits an unsigned int but not a signed one. The assignment
      // replaces a limit given earlier, while a later -M or --memory replaces this one.
      s->memLimit = 1u << 31;
      break;
    case Text::fileList:
      UTIL_addFileName(listFileNames, value);
      break;
  }
  return ParseResult::ok;
}

void handleU32(CliState *s, U32 id, unsigned value) {
  switch (id) {
    case U32::threads: setWorkers(s, value); break;
    case U32::memLimitDecompress:
    case U32::memLimit:
    case U32::memory: s->memLimit = value; break;
    case U32::maxDict: s->dictSizeLimit = value; break;
    case U32::dictID: s->dictID = value; break;
  }
}

void handleSize(CliState *s, Size id, size_t value) {
  switch (id) {
    // These three options and -B share one field, so the last one given counts. The long forms
    // read a size_t, whereas -B reads 32 bits.
    case Size::blockSize:
    case Size::split:
    case Size::jobSize: s->jobSize = value; break;
    case Size::streamSize: s->streamSrcSize = value; break;
    case Size::targetCBlockSize: s->targetCBlockSize = value; break;
    case Size::sizeHint: s->srcSizeHint = value; break;
  }
}

// The next-field rule: the value is glued after "=", or is the whole next
// argument, which must exist and must not look like an option.
bool nextField(const char *glued, int argc, const char *const *argv, int *index, const char **value, int level) {
  // A glued value is taken as it stands. It may be empty or begin with a dash:
  // "--output-dir-flat=-x" is accepted where "--output-dir-flat -x" is not.
  if (*glued == '=') {
    *value = glued + 1;
    return true;
  }
  if (*index + 1 >= argc || argv[*index + 1] == nullptr) {
    DISPLAY_AT(level, 1, "error: missing command argument \n");
    return false;
  }
  const char *next = argv[*index + 1];
  // A lone "-" is refused as well, so "-o -" is an error. *index moves only after all tests have
  // passed, which leaves it on the option itself when the function fails.
  if (next[0] == '-') {
    DISPLAY_AT(level, 1, "error: command cannot be separated from its argument by another command \n");
    return false;
  }
  (*index)++;
  *value = next;
  return true;
}

// The strict readers: the whole value must be a number.
unsigned strictU32(const char *value, int level) {
  unsigned n = 0;
  if (readU32ArgChecked(&value, &n)) cliFatal(level, overflowU32);
  // "64K" passes, while "64Kx" leaves a letter over and ends the process. Both failures exit here
  // and do not come back as bad usage, unlike an unknown option.
  if (*value != '\0') cliFatal(level, onlyNumeric);
  return n;
}

size_t strictSize(const char *value, int level) {
  size_t n = readSizeArg(&value, level);
  if (*value != '\0') cliFatal(level, onlyNumeric);
  return n;
}

// On success *index is the last argument used: the option itself, or its value when that was a
// separate argument. The loop in CLI_parseArgs then steps past it.
ParseResult parseLong(CliState *s, int argc, const char *const *argv, int *index, FileNameTable *listFileNames) {
  const char *arg = argv[*index];
  const LongOption *row = nullptr;
  for (const LongOption &o : longOptions) {
    // Exact rows let longer names go by: "--train-cover=k=50" does not equal "--train", and
    // "--adapt=min=1" does not equal "--adapt", so each goes on to its own prefix row. Among
    // prefix rows order decides: placed first, "--memlimit" would also catch
    // "--memlimit-decompress".
    bool hit = o.match == Match::exact ? strcmp(arg, o.name) == 0 : strncmp(arg, o.name, strlen(o.name)) == 0;
    if (hit) {
      row = &o;
      break;
    }
  }
  if (!row) {
    s->badOption = arg;
    return ParseResult::badUsage;
  }
  const char *after = arg + strlen(row->name);
  const char *value = nullptr;
  switch (row->kind) {
    case ArgKind::none:
      // The cast is valid because opt ties each kind to one enum. The result is passed on
      // unchanged, so version and help reach the caller of CLI_parseArgs.
      return handleFlag(s, static_cast<Flag>(row->id));
    case ArgKind::rest:
      if (handleRest(s, static_cast<Rest>(row->id), after)) return ParseResult::ok;
      s->badOption = arg;
      return ParseResult::badUsage;
    case ArgKind::text:
      if (!nextField(after, argc, argv, index, &value, s->displayLevel)) return ParseResult::failed;
      return handleText(s, static_cast<Text>(row->id), value, listFileNames);
    case ArgKind::u32:
      if (!nextField(after, argc, argv, index, &value, s->displayLevel)) return ParseResult::failed;
      handleU32(s, static_cast<U32>(row->id), strictU32(value, s->displayLevel));
      return ParseResult::ok;
    case ArgKind::size:
      if (!nextField(after, argc, argv, index, &value, s->displayLevel)) return ParseResult::failed;
      handleSize(s, static_cast<Size>(row->id), strictSize(value, s->displayLevel));
      return ParseResult::ok;
  }
  return ParseResult::ok;
}

// A group of short options behind one dash.
ParseResult parseShort(CliState *s, int argc, const char *const *argv, int *index) {
  const char *p = argv[*index] + 1;
  while (*p) {
    // A number may stand anywhere in the group: "-b5e9" selects the benchmark, level 5 and last
    // level 9. readU32Arg has already moved p past the digits, so the loop must go on without
    // taking a letter.
    if (*p >= '0' && *p <= '9') {
      s->cLevel = s->dictLevel = saturateInt(readU32Arg(&p, s->displayLevel));
      continue;
    }
    char letter = *p++;
    const char *value = nullptr;
    switch (letter) {
      case 'V': return ParseResult::version;
      case 'H': return ParseResult::longHelp;
      case 'h': return ParseResult::shortHelp;
      case 'z': s->opMode = OpMode::compress; break;
      case 'd':
        // Set in any mode, so that "-bd" and "-db" both give a benchmark of decoding. The test
        // below keeps d from ending a benchmark that b has already chosen.
        s->benchSettings.benchMode = BenchMode::decodeOnly;
        if (s->opMode != OpMode::bench) s->opMode = OpMode::decompress;
        break;
      case 'c': setOutputToStdout(s); break;
      case 'o':
      case 'D':
        // With "=" the rest of the argument is the value, even if it looks like more letters.
        // Moving p to the terminating zero ends the group.
        if (*p == '=') {
          value = p + 1;
          p += strlen(p);
        } else {
          // the value is the next argument; the group goes on after the letter
          int next = *index;
          // The empty string tells nextField that nothing is glued on, so it takes the next
          // argument. The index can move more than once in a group: "-oD out dict" gives out to o
          // and dict to D.
          if (!nextField("", argc, argv, &next, &value, s->displayLevel)) return ParseResult::failed;
          *index = next;
        }
        if (letter == 'o') s->outputName = value;
        else s->dictName = value;
        break;
      case 'f': setForce(s); break;
      case 'v': s->displayLevel++; break;
      case 'q': s->displayLevel--; break;
      case 'k': s->removeSource = false; break;
      case 'C': s->now.checksumFlag = 2; break;
      case 't': s->opMode = OpMode::test; break;
      case 'l': s->opMode = OpMode::list; break;
      case 'b': s->opMode = OpMode::bench; break;
      case 'r': s->recurse = true; break;
      case 'S': s->perFileBench = true; break;
      // Accepted without effect, so that a group containing n does not count as bad usage.
      case 'n': break;
      case 'e': s->lastLevel = saturateInt(readU32Arg(&p, s->displayLevel)); break;
      case 'i': s->benchSeconds = readU32Arg(&p, s->displayLevel); break;
      case 'B': s->jobSize = readU32Arg(&p, s->displayLevel); break;
      case 's': s->dictSelectivity = readU32Arg(&p, s->displayLevel); break;
      case 'M': s->memLimit = readU32Arg(&p, s->displayLevel); break;
      case 'T': setWorkers(s, readU32Arg(&p, s->displayLevel)); break;
      // Given in percent: -P50 stores 0.5.
      case 'P': s->syntheticRatio = readU32Arg(&p, s->displayLevel) / 100.0; break;
      case 'p':
        // One letter with two meanings: with a digit after it, it sets the extra benchmark
        // parameter; without one, it asks for a pause at the end.
        if (*p >= '0' && *p <= '9') s->benchSettings.extraParam = saturateInt(readU32Arg(&p, s->displayLevel));
        else s->pauseAtEnd = true;
        break;
      default:
        // Rebuilds the single bad option so that "-kX" is reported as "-X". badOption then points
        // into the state itself, so a copy of the CliState would still refer to the text in the
        // original.
        s->badArgument[0] = '-';
        s->badArgument[1] = letter;
        s->badArgument[2] = '\0';
        s->badOption = s->badArgument;
        return ParseResult::badUsage;
    }
  }
  return ParseResult::ok;
}

}  // namespace

size_t CLI_longOptionCount() { return sizeof longOptions / sizeof longOptions[0]; }
// The index is not checked, so callers must keep it below CLI_longOptionCount().
const char *CLI_longOptionName(size_t index) { return longOptions[index].name; }

// Starts at argv[1] and stops at the first result other than ok. Settings and file names taken
// from earlier arguments stay in the state and the lists, so on failure they hold a partial parse.
ParseResult CLI_parseArgs(CliState *s, int argc, const char *const *argv, FileNameTable *inputNames,
                          FileNameTable *listFileNames) {
  for (int i = 1; i < argc && argv[i] != nullptr; i++) {
    const char *arg = argv[i];
    ParseResult r = ParseResult::ok;
    // Tested first, so that after "--" even "-d", "-" or a second "--" is a file name. filesOnly
    // lives in the state and would also hold for a further call with it. An empty argument lands
    // here too, since its first character is no dash.
    if (s->filesOnly || arg[0] != '-') {
      UTIL_addFileName(inputNames, arg);
    } else if (strcmp(arg, "-") == 0) {
      // The lone dash has to be caught before parseShort, which would see an empty group and
      // silently accept it.
      UTIL_addFileName(inputNames, STDIN_NAME);
    } else if (strcmp(arg, "--") == 0) {
      s->filesOnly = true;
    } else if (arg[1] == '-') {
      // The index goes in by address because an option may use up the following argument as its
      // value; without that the value would be read again as a file name.
      r = parseLong(s, argc, argv, &i, listFileNames);
    } else {
      r = parseShort(s, argc, argv, &i);
    }
    if (r != ParseResult::ok) return r;
  }
  return ParseResult::ok;
}

// ---- help, usage and version ----

namespace {

// The same version twice: bare for quiet output and with a v for the banner. Both must change
// together.
constexpr const char *toolVersion = "1.6.0";
constexpr const char *toolVersionText = "v1.6.0";
constexpr const char *defaultDictName = "dictionary";

// What fills the one conversion of a help line.
enum class HelpArg {
  none, invokedName, usageMaxLevel, defaultLevel, ultraLevels, fastDefault, longDefault, defaultWorkers,
  passThroughDefault, legacySelectivity, dictName, maxDict,
};

// With HelpArg::none the text goes through fputs, where a percent sign is an ordinary character.
// Otherwise it is the printf format, and its conversions must fit what printHelpLine passes: %d
// for levels, %u for unsigned defaults. The ultraLevels line takes two values.
struct HelpLine {
  const char *text;
  HelpArg arg;
};

constexpr HelpLine usageLines[] = {
    {"Compress or decompress the INPUT file(s); reads from STDIN if INPUT is `-` or not provided.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"Usage: %s [OPTIONS...] [INPUT... | -] [-o OUTPUT]\n", HelpArg::invokedName},
    {"\n", HelpArg::none},
    {"Options:\n", HelpArg::none},
    {"  -o OUTPUT                     Write output to a single file, OUTPUT.\n", HelpArg::none},
    {"  -c, --stdout                  Write to STDOUT (even if it is a console) and keep the INPUT file(s).\n", HelpArg::none},
    {"  -k, --keep                    Preserve INPUT file(s). [Default] \n", HelpArg::none},
    {"  --rm                          Remove INPUT file(s) after successful (de)compression to file.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  -#                            Desired compression level, where `#` is a number between 1 and %d;\n", HelpArg::usageMaxLevel},
    {"                                lower numbers provide faster compression, higher numbers yield\n", HelpArg::none},
    {"                                better compression ratios. [Default: %d]\n", HelpArg::defaultLevel},
    {"\n", HelpArg::none},
    {"  -d, --decompress              Perform decompression.\n", HelpArg::none},
    {"  -D DICT                       Use DICT as the dictionary for compression or decompression.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  -f, --force                   Disable input and output checks. Allows overwriting existing files,\n", HelpArg::none},
    {"                                receiving input from the console, printing output to STDOUT, and\n", HelpArg::none},
    {"                                operating on links, block devices, etc. Unrecognized formats will be\n", HelpArg::none},
    {"                                passed-through through as-is.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  -h                            Display short usage and exit.\n", HelpArg::none},
    {"  -H, --help                    Display full help and exit.\n", HelpArg::none},
    {"  -V, --version                 Display the program version and exit.\n", HelpArg::none},
    {"\n", HelpArg::none},
};

// Some defaults are typed into the text and do not follow the code, such as the 3 seconds for -i,
// which CLI_initState stores in benchSeconds. They have to be changed by hand in both places.
constexpr HelpLine helpLines[] = {
    {"Advanced options:\n", HelpArg::none},
    {"  -v, --verbose                 Enable verbose output; pass multiple times to increase verbosity.\n", HelpArg::none},
    {"  -q, --quiet                   Suppress warnings; pass twice to suppress errors.\n", HelpArg::none},
    {"  --trace LOG                   Log tracing information to LOG.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --[no-]progress               Forcibly show/hide the progress counter. NOTE: Any (de)compressed\n", HelpArg::none},
    {"                                output to terminal will mix with progress counter text.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  -r                            Operate recursively on directories.\n", HelpArg::none},
    {"  --filelist LIST               Read a list of files to operate on from LIST.\n", HelpArg::none},
    {"  --output-dir-flat DIR         Store processed files in DIR.\n", HelpArg::none},
    {"  --[no-]asyncio                Use asynchronous IO. [Default: Enabled]\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --[no-]check                  Add XXH64 integrity checksums during compression. [Default: Add, Validate]\n", HelpArg::none},
    {"                                If `-d` is present, ignore/validate checksums during decompression.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --                            Treat remaining arguments after `--` as files.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"Advanced compression options:\n", HelpArg::none},
    {"  --ultra                       Enable levels beyond %i, up to %i; requires more memory.\n", HelpArg::ultraLevels},
    {"  --max                         Enable the maximum compression settings.\n", HelpArg::none},
    {"  --fast[=#]                    Use to very fast compression levels. [Default: %u]\n", HelpArg::fastDefault},
    {"  --adapt                       Dynamically adapt compression level to I/O conditions.\n", HelpArg::none},
    {"  --long[=#]                    Enable long distance matching with window log #. [Default: %u]\n", HelpArg::longDefault},
    {"  --patch-from=REF              Use REF as the reference point for Zstandard's diff engine. \n", HelpArg::none},
    {"  --patch-apply                 Equivalent for `-d --patch-from` \n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  -T#                           Spawn # compression threads. [Default: %u; pass 0 for core count.]\n", HelpArg::defaultWorkers},
    {"  --single-thread               Share a single thread for I/O and compression (slightly different than `-T1`).\n", HelpArg::none},
    {"  --auto-threads={physical|logical}\n", HelpArg::none},
    {"                                Use physical/logical cores when using `-T0`. [Default: Physical]\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --jobsize=#                   Set job size to #. [Default: 0 (automatic)]\n", HelpArg::none},
    {"  --rsyncable                   Compress using a rsync-friendly method (`--jobsize=#` sets unit size). \n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --exclude-compressed          Only compress files that are not already compressed.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --stream-size=#               Specify size of streaming input from STDIN.\n", HelpArg::none},
    {"  --size-hint=#                 Optimize compression parameters for streaming input of approximately size #.\n", HelpArg::none},
    {"  --target-compressed-block-size=#\n", HelpArg::none},
    {"                                Generate compressed blocks of approximately # size.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --no-dictID                   Don't write `dictID` into the header (dictionary compression only).\n", HelpArg::none},
    {"  --[no-]compress-literals      Force (un)compressed literals.\n", HelpArg::none},
    {"  --[no-]row-match-finder       Explicitly enable/disable the fast, row-based matchfinder for\n", HelpArg::none},
    {"                                the 'greedy', 'lazy', and 'lazy2' strategies.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --format=zstd                 Compress files to the `.zst` format. [Default]\n", HelpArg::none},
    {"  --[no-]mmap-dict              Memory-map dictionary file rather than mallocing and loading all at once\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"Advanced decompression options:\n", HelpArg::none},
    {"  -l                            Print information about Zstandard-compressed files.\n", HelpArg::none},
    {"  --test                        Test compressed file integrity.\n", HelpArg::none},
    {"  -M#                           Set the memory usage limit to # megabytes.\n", HelpArg::none},
    {"  --[no-]sparse                 Enable sparse mode. [Default: Enabled for files, disabled for STDOUT.]\n", HelpArg::none},
    {"  --[no-]pass-through           Pass through uncompressed files as-is. [Default: %s]\n", HelpArg::passThroughDefault},
    {"\n", HelpArg::none},
    {"Dictionary builder:\n", HelpArg::none},
    {"  --train                       Create a dictionary from a training set of files.\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --train-cover[=k=#,d=#,steps=#,split=#,shrink[=#]]\n", HelpArg::none},
    {"                                Use the cover algorithm (with optional arguments).\n", HelpArg::none},
    {"  --train-fastcover[=k=#,d=#,f=#,steps=#,split=#,accel=#,shrink[=#]]\n", HelpArg::none},
    {"                                Use the fast cover algorithm (with optional arguments).\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"  --train-legacy[=s=#]          Use the legacy algorithm with selectivity #. [Default: %u]\n", HelpArg::legacySelectivity},
    {"  -o NAME                       Use NAME as dictionary name. [Default: %s]\n", HelpArg::dictName},
    {"  --maxdict=#                   Limit dictionary to specified size #. [Default: %u]\n", HelpArg::maxDict},
    {"  --dictID=#                    Force dictionary ID to #. [Default: Random]\n", HelpArg::none},
    {"\n", HelpArg::none},
    {"Benchmark options:\n", HelpArg::none},
    {"  -b#                           Perform benchmarking with compression level #. [Default: %d]\n", HelpArg::defaultLevel},
    {"  -e#                           Test all compression levels up to #; starting level is `-b#`. [Default: 1]\n", HelpArg::none},
    {"  -i#                           Set the minimum evaluation to time # seconds. [Default: 3]\n", HelpArg::none},
    {"  --split=#                     Split input into independent chunks of size #. [Default: No chunking]\n", HelpArg::none},
    {"  -S                            Output one benchmark result per input file. [Default: Consolidated result]\n", HelpArg::none},
    {"  -D dictionary                 Benchmark using dictionary \n", HelpArg::none},
    {"  --priority=rt                 Set process priority to real-time.\n", HelpArg::none},
};

bool isCatName(const char *invokedName) {
  return CLI_nameMatches(invokedName, "zstdcat") || CLI_nameMatches(invokedName, "zcat") ||
         CLI_nameMatches(invokedName, "gzcat");
}

// Prints one help line; returns the printf result.
int printHelpLine(FILE *f, const HelpLine &line, const char *invokedName, int level) {
  switch (line.arg) {
    case HelpArg::none: return fputs(line.text, f) < 0 ? -1 : 0;
    case HelpArg::invokedName: return fprintf(f, line.text, invokedName);
    case HelpArg::usageMaxLevel: return fprintf(f, line.text, ultraThreshold);
    case HelpArg::defaultLevel: return fprintf(f, line.text, defaultLevel);
    case HelpArg::ultraLevels: return fprintf(f, line.text, ultraThreshold, ZSTD_maxCLevel());
    // Repeats the level that a bare --fast selects in handleRest, as the next case repeats the
    // window log 27 of a bare --long. The u suffix matches the %u in the text.
    case HelpArg::fastDefault: return fprintf(f, line.text, 1u);
    case HelpArg::longDefault: return fprintf(f, line.text, 27u);
    // CLI_defaultWorkers looks at ZSTD_NBTHREADS, so the printed default follows the environment,
    // and a bad value there can cause a warning in the middle of the help. That is why the display
    // level is handed down this far.
    case HelpArg::defaultWorkers: return fprintf(f, line.text, static_cast<unsigned>(CLI_defaultWorkers(level)));
    case HelpArg::passThroughDefault: return fprintf(f, line.text, isCatName(invokedName) ? "Enabled" : "Disabled");
    case HelpArg::legacySelectivity: return fprintf(f, line.text, defaultSelectivity);
    case HelpArg::dictName: return fprintf(f, line.text, defaultDictName);
    case HelpArg::maxDict: return fprintf(f, line.text, defaultMaxDict);
  }
  return 0;
}

// N is deduced from the array, so both tables can grow without a count to maintain.
template <size_t N>
int printLines(FILE *f, const HelpLine (&lines)[N], const char *invokedName, int level) {
  int status = 0;
  // A failed line does not stop the output. The failure is remembered and returned once the
  // remaining lines have been tried.
  for (const HelpLine &line : lines)
    if (printHelpLine(f, line, invokedName, level) < 0) status = -1;
  return status;
}

// The library may or may not tell whether it was built reproducibly; when
// it cannot, the build counts as deterministic.
namespace fallback {
inline unsigned ZSTD_isDeterministicBuild(...) { return 1; }
}  // namespace fallback

unsigned libraryIsDeterministic() {
  using namespace fallback;
  return ZSTD_isDeterministicBuild();
}

}  // namespace

void CLI_printBanner(FILE *stream) {
  // The pointer size gives the bit count: 8 bytes print as 64-bit and 4 bytes as 32-bit.
  fprintf(stream, "*** %s (%i-bit) %s, by %s ***\n", "Zstandard CLI", static_cast<int>(sizeof(void *) * 8),
          toolVersionText, "Verrimund");
}

int CLI_printUsage(FILE *stream, const char *invokedName) {
  // The start level is passed because there is no level parameter here. Its value makes no
  // difference to the output, since no line in usageLines asks for the default workers.
  return printLines(stream, usageLines, invokedName, DISPLAY_startLevel);
}

int CLI_printHelp(const char *invokedName, int level) {
  CLI_printBanner(stdout);
  // Each of the following parts is printed even if an earlier one failed; any failure makes the
  // final result -1.
  int status = fputs("\n", stdout) < 0 ? -1 : 0;
  if (CLI_printUsage(stdout, invokedName) < 0) status = -1;
  if (printLines(stdout, helpLines, invokedName, level) < 0) status = -1;
  return status;
}

int CLI_printVersion(int level) {
  // Below level 2 just the bare number is printed, without the banner, which is easy for a script
  // to read.
  if (level < 2) return fprintf(stdout, "%s\n", toolVersion) < 0 ? -1 : 0;
  CLI_printBanner(stdout);
  if (level >= 3) fprintf(stdout, "*** supports: zstd\n");
  // The levels add up: 2 prints the banner, 3 adds the supported format, and 4 adds the library
  // and platform lines.
  if (level >= 4) {
    fprintf(stdout, "zlib version %s\n", "Unsupported");
    fprintf(stdout, "lz4 version %s\n", "Unsupported");
    fprintf(stdout, "lzma version %s\n", "Unsupported");
    fprintf(stdout, "supports Multithreading \n");
    fprintf(stdout, "PLATFORM_POSIX_VERSION defined: %ldL\n", 0L);
    if (!libraryIsDeterministic()) fprintf(stdout, "non-deterministic build\n");
  }
  // The results of the prints above are not looked at one by one. The error flag of the stream
  // stays set after a failed write, so a single test at the end covers them.
  return ferror(stdout) ? -1 : 0;
}
