// Output names of file lists: derivation from the input name, the flat
// output directory, collision checks and the concatenation question.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fileio_common.h"
#include "values.h"

namespace {

// Decompression suffixes, in lookup order.
constexpr const char *kDecompressSuffixes[] = {".zst", ".tzst", ".zstd"};
// Used only in the error text; matching goes by the table above, which also accepts .zstd.
constexpr const char *kSuffixListText = ".zst/.tzst";

// Buffers reused by every naming call of the process.
char *g_compressedName = nullptr;
size_t g_compressedCapacity = 0;
char *g_decompressedName = nullptr;
size_t g_decompressedCapacity = 0;

}  // namespace

const char *FIO_baseName(const char *path) {
  const char *base = path;
  for (const char *p = path; *p; p++)
    if (plat::isPathSeparator(*p)) base = p + 1;
  return base;
}

char *FIO_createFilename_fromOutDir(const char *path, const char *outDirName, size_t suffixLen) {
  const char *fileName = FIO_baseName(path);
  size_t dirLen = strlen(outDirName);
  auto *result = static_cast<char *>(calloc(1, dirLen + strlen(fileName) + suffixLen + 2));
  if (!result) FIO_raiseFatal(30, "zstd: FIO_createFilename_fromOutDir: %s", strerror(errno));
  memcpy(result, outDirName, dirLen);
  if (dirLen == 0 || !plat::isPathSeparator(outDirName[dirLen - 1])) result[dirLen++] = plat::pathSeparator;
  strcpy(result + dirLen, fileName);
  return result;
}

// The result is normally the shared buffer, which the next call overwrites or frees, so a caller
// that keeps the name must copy it, and srcFileName must not point into it. Stdin as input gives
// the stdout marker instead.
const char *FIO_compressedName(const char *srcFileName, const char *outDirName, const char *suffix) {
  if (FIO_isStdin(srcFileName)) return FIO_stdoutMarker;
  char *dirName = outDirName ? FIO_createFilename_fromOutDir(srcFileName, outDirName, strlen(suffix)) : nullptr;
  const char *base = dirName ? dirName : srcFileName;
  size_t baseLen = strlen(base);
  size_t suffixLen = strlen(suffix);
  if (g_compressedCapacity <= baseLen + suffixLen + 1) {
    free(g_compressedName);
    g_compressedCapacity = baseLen + suffixLen + 30;
    g_compressedName = static_cast<char *>(malloc(g_compressedCapacity));
    if (!g_compressedName) FIO_raiseFatal(30, "zstd: %s", strerror(errno));
  }
  memcpy(g_compressedName, base, baseLen);
  memcpy(g_compressedName + baseLen, suffix, suffixLen + 1);
  free(dirName);
  return g_compressedName;
}

// Returns null for a name without a known suffix. Otherwise the lifetime rule of
// FIO_compressedName holds, with a buffer of its own.
const char *FIO_decompressedName(const char *srcFileName, const char *outDirName) {
  if (FIO_isStdin(srcFileName)) return FIO_stdoutMarker;
  // Only the last path component is searched, so a dot in a directory name, as in dir.zst/file,
  // does not count.
  const char *fileName = FIO_baseName(srcFileName);
  const char *dot = strrchr(fileName, '.');
  const char *suffix = nullptr;
  if (dot)
    for (const char *s : kDecompressSuffixes)
      if (strcmp(dot, s) == 0) suffix = s;
  size_t suffixLen = suffix ? strlen(suffix) : 0;
  // The name proper must be longer than its suffix: "dir/.zst" names nothing.
  if (!suffix || strlen(fileName) <= suffixLen) {
    DISPLAYLEVEL(1,
                 "zstd: %s: unknown suffix (%s expected). Can't derive the output file name. Specify it with -o "
                 "dstFileName. Ignoring.\n",
                 srcFileName, kSuffixListText);
    return nullptr;
  }
  // The second character picks out .tzst, which becomes .tar; the other suffixes are just cut off.
  const char *newEnding = suffix[1] == 't' ? ".tar" : "";
  char *dirName = outDirName ? FIO_createFilename_fromOutDir(srcFileName, outDirName, 0) : nullptr;
  const char *base = dirName ? dirName : srcFileName;
  size_t baseLen = strlen(base);
  size_t endingLen = strlen(newEnding);
  // The bytes needed are baseLen - suffixLen + endingLen + 1, so a.tzst needs 6 - 5 + 4 + 1 = 6;
  // suffixLen is moved to the right side of the test. The new size of baseLen + 20 is enough, as
  // the ending has at most 4 characters.
  if (baseLen + endingLen + 1 >= suffixLen + g_decompressedCapacity) {
    free(g_decompressedName);
    g_decompressedCapacity = baseLen + 20;
    g_decompressedName = static_cast<char *>(malloc(g_decompressedCapacity));
    if (!g_decompressedName) FIO_raiseFatal(74, "%s : not enough memory for dstFileName", strerror(errno));
  }
  // base still ends in the suffix, with or without an output directory: dir/a.tzst has 10
  // characters, keeps 5 and becomes dir/a.tar.
  size_t keep = baseLen - suffixLen;
  memcpy(g_decompressedName, base, keep);
  memcpy(g_decompressedName + keep, newEnding, endingLen + 1);
  free(dirName);
  return g_decompressedName;
}

// Entries keep the index of their input, and a name that cannot be derived leaves null there.
// Copies are needed because FIO_decompressedName reuses its buffer. Release the table with
// FIO_freeNameTable and the same count.
char **FIO_buildDecompressedNames(const char *const *srcNames, unsigned count, const char *outDirName) {
  // calloc of zero items may return null, which would pass for a failed allocation.
  auto **table = static_cast<char **>(calloc(count ? count : 1, sizeof(char *)));
  if (!table) FIO_raiseFatal(74, "%s : not enough memory for dstNamesTable", strerror(errno));
  for (unsigned i = 0; i < count; i++) {
    const char *name = FIO_decompressedName(srcNames[i], outDirName);
    if (!name) continue;
    table[i] = strdup(name);
    if (!table[i]) FIO_raiseFatal(74, "%s : not enough memory for dstFileName", strerror(errno));
  }
  return table;
}

void FIO_freeNameTable(char **names, unsigned count) {
  for (unsigned i = 0; i < count; i++) free(names[i]);
  free(names);
}

static int FIO_compareStrings(const void *a, const void *b) {
  // qsort hands over the addresses of the array slots, hence the extra dereference.
  return strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

// Compares base names only, so a/x and b/x collide, which fits a flat output directory. Sorting
// puts equal names side by side, so comparing neighbours is enough. Null entries are skipped, and
// running out of memory also returns 1.
int FIO_findNameCollisions(const char *const *names, unsigned count) {
  auto **work = static_cast<const char **>(malloc((count ? count : 1) * sizeof(char *)));
  if (!work) {
    DISPLAYLEVEL(1, "Allocation error during filename collision checking \n");
    return 1;
  }
  unsigned n = 0;
  for (unsigned i = 0; i < count; i++)
    if (names[i]) work[n++] = FIO_baseName(names[i]);
  qsort(work, n, sizeof(char *), FIO_compareStrings);
  int collision = 0;
  for (unsigned i = 1; i < n; i++) {
    if (strcmp(work[i - 1], work[i]) == 0) {
      DISPLAYLEVEL(1, "zstd: %s: multiple input files map to the same output file name\n", work[i]);
      collision = 1;
    }
  }
  if (collision)
    DISPLAYLEVEL(1,
                 "zstd: no files were processed; --output-dir-mirror can preserve the input directory structure\n");
  // Frees only the array; its entries point into names.
  free(work);
  return collision;
}

int FIO_outputIsAnInput(const FIO_RunContext *runCtx, const char *const *inFileNames, const char *outFileName) {
  if (FIO_isStdout(outFileName)) return 0;
  for (int i = 0; i < runCtx->filesTotal; i++) {
    if (!FIO_isStdin(inFileNames[i]) && UTIL_isSameFile(inFileNames[i], outFileName)) {
      DISPLAYLEVEL(1, "zstd: Refusing to open an output file which will overwrite the input file \n");
      return 1;
    }
  }
  return 0;
}

// Returns 0 to go ahead and nonzero to stop. It may clear removeSources in prefs, and that change
// outlasts the call.
int FIO_confirmConcatenation(const FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *outFileName,
                             int displayLevelCutoff) {
  if (runCtx->stdoutIsOutput && prefs->removeSources)
    FIO_raiseFatal(43,
                   "It's not allowed to remove input files when processed output is piped to stdout. This scenario "
                   "is not supposed to be possible. This is a programming error. File an issue for it to be fixed.");
  if (prefs->testOnly) {
    if (prefs->removeSources)
      FIO_raiseFatal(43,
                     "Test mode shall not remove input files! This scenario is not supposed to be possible. This is "
                     "a programming error. File an issue for it to be fixed.");
    return 0;
  }
  if (runCtx->filesTotal == 1 || !outFileName) return 0;
  if (runCtx->stdoutIsOutput)
    DISPLAYLEVEL(2, "zstd: WARNING: all input files will be processed and concatenated into stdout. \n");
  else
    DISPLAYLEVEL(2,
                 "zstd: WARNING: all input files will be processed and concatenated into a single output file: %s \n",
                 outFileName);
  DISPLAYLEVEL(2, "The concatenated output CANNOT regenerate original file names nor directory structure. \n");
  if (prefs->removeSources) {
    DISPLAYLEVEL(2, "Since it's a destructive operation, input files will not be removed. \n");
    prefs->removeSources = 0;
  }
  // Writing to stdout replaces no file, and the overwrite setting already gives consent, so
  // neither case asks.
  if (runCtx->stdoutIsOutput || prefs->overwriteExisting) return 0;
  // At or below the cutoff there is no prompt and the run is refused: with a cutoff of 1,
  // verbosity 1 aborts and 2 asks.
  if (fioDisplay.verbosity <= displayLevelCutoff) {
    DISPLAYLEVEL(1, "Concatenating multiple processed inputs into a single output loses file metadata. \n");
    DISPLAYLEVEL(1, "Aborting. \n");
    return 1;
  }
  return UTIL_askConfirmation("Proceed? (y/n): ", "Aborting...", "yY", runCtx->stdinIsInput);
}
