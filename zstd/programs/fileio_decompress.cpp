// Decompressing and testing files: the decompression resources, the frame
// loop, format recognition, pass-through, and the file lists.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fileio_asyncio.h"
#include "fileio_common.h"

namespace {

// One set of resources serves a whole run: FIO_createDResources fills it, each source file reuses
// it, and FIO_releaseDResources ends it. The decoder refers to the bytes in dict by pointer, so
// dict must stay loaded for as long as frames are decoded.
struct DecompressionResources {
  DictHolder dict;
  ZSTD_DStream *dctx;
  AsyncWriter *writer;
  AsyncReader *reader;
};

// Error value of frame decoding, never a real size.
constexpr uint64_t kFrameError = static_cast<uint64_t>(-2);
// 134217728 bytes (128 MiB), used when the preferences hold a memory limit of 0.
constexpr uint32_t kDefaultMemLimit = 1u << 27;

}  // namespace

// The largest window the decoder may accept: the memory limit brought into
// the range the library takes, so an odd limit makes a frame fail with
// advice instead of ending the run.
static size_t FIO_decoderWindowLimit(uint32_t memLimit) {
  // A limit of 0 means the default. Any other value is clamped: 500 becomes 1024 with a minimum
  // window log of 10, and 4294967295 comes down to 2147483648, since hi never exceeds 1 << 31.
  uint64_t limit = memLimit ? memLimit : kDefaultMemLimit;
  uint64_t lo = 1ull << ZSTD_WINDOWLOG_MIN;
  uint64_t hi = 1ull << ZSTD_WINDOWLOG_MAX_64;
  if (hi > (1ull << 31)) hi = 1ull << 31;
  return static_cast<size_t>(std::clamp(limit, lo, hi));
}

// The steps depend on their order: patch mode may raise prefs->memLimit, so that happens before
// the window limit is set, and the dictionary must be loaded before the decoder can refer to it. A
// failure in here ends the run through the fatal helpers, so callers get no error value to check.
static DecompressionResources FIO_createDResources(FIO_Preferences *prefs, const char *dictFileName) {
  DecompressionResources ress{};
  stat_t dictStat;
  FIO_statDictionary(&dictStat, dictFileName);
  bool map = prefs->dictMapping == switchEnable;
  if (prefs->patchMode && dictFileName) {
    uint64_t dictSize = UTIL_statSize(&dictStat);
    // Saved first because FIO_fitMemLimitToPatch receives prefs and may change memLimit; the
    // mapping choice below compares against the limit the user came with.
    uint64_t memLimitBefore = prefs->memLimit;
    FIO_fitMemLimitToPatch(prefs, dictSize, 0);
    // A patch source larger than the memory limit is mapped instead of read into memory. This only
    // sets a wish: the load below still drops it when dictMapping is switchDisable.
    if (dictSize > memLimitBefore) map = true;
  }
  ress.dctx = ZSTD_createDStream();
  if (!ress.dctx) FIO_raiseFatal(60, "Error: %s : can't create ZSTD_DStream", strerror(errno));
  FIO_checkLib("ZSTD_DCtx_setMaxWindowSize(ress.dctx, prefs->memLimit)",
               ZSTD_DCtx_setMaxWindowSize(ress.dctx, FIO_decoderWindowLimit(prefs->memLimit)));
  // This parameter tells the decoder to ignore checksums, so the flag is inverted: checksumFlag 0
  // sets it to 1 and skips verification.
  FIO_checkLib("ZSTD_DCtx_setParameter(ress.dctx, ZSTD_d_experimentalParam3, !prefs->checksumFlag)",
               ZSTD_DCtx_setParameter(ress.dctx, ZSTD_d_experimentalParam3, !prefs->checksumFlag));
  FIO_loadDictionary(&ress.dict, dictFileName, prefs, &dictStat, map && prefs->dictMapping != switchDisable);
  // Resets the session only, which keeps the window limit and the checksum setting made above.
  FIO_checkLib("ZSTD_DCtx_reset(ress.dctx, ZSTD_reset_session_only)",
               ZSTD_DCtx_reset(ress.dctx, ZSTD_reset_session_only));
  // In patch mode the dictionary is a raw prefix, which the library drops after one frame.
  // Otherwise it is loaded by reference and stays in force for all later frames, without a copy of
  // the buffer.
  if (prefs->patchMode)
    FIO_checkLib("ZSTD_DCtx_refPrefix(ress.dctx, ress.dict.dictBuffer, ress.dict.dictBufferSize)",
                 ZSTD_DCtx_refPrefix(ress.dctx, ress.dict.dictBuffer, ress.dict.dictBufferSize));
  else
    FIO_checkLib("ZSTD_DCtx_loadDictionary_byReference(ress.dctx, ress.dict.dictBuffer, ress.dict.dictBufferSize)",
                 ZSTD_DCtx_loadDictionary_byReference(ress.dctx, ress.dict.dictBuffer, ress.dict.dictBufferSize));
  ress.writer = AsyncWriter_create(prefs, ZSTD_DStreamOutSize());
  ress.reader = AsyncReader_create(prefs, ZSTD_DStreamInSize());
  return ress;
}

// No frame may be decoded once this begins, as the dictionary bytes go first. The struct is
// cleared at the end, so no stale pointers remain in it.
static void FIO_releaseDResources(DecompressionResources *ress) {
  FIO_freeDictionary(&ress->dict);
  FIO_checkLib("ZSTD_freeDStream(ress.dctx)", ZSTD_freeDStream(ress->dctx));
  AsyncWriter_destroy(ress->writer);
  AsyncReader_destroy(ress->reader);
  *ress = DecompressionResources{};
}

// Prints advice for a frame whose window exceeds the memory limit.
static void FIO_explainWindowError(const FIO_Preferences *prefs, const DecompressionResources *ress, size_t err,
                                   const char *srcFileName) {
  // Other decoding errors get no advice beyond the message already printed by the caller.
  if (ZSTD_getErrorCode(err) != ZSTD_error_frameParameter_windowTooLarge) return;
  ZSTD_FrameHeader header;
  // The header can be parsed a second time because FIO_decodeZstdFrame consumes input only after a
  // successful call, so the bytes given to the failing call are still at reader->data.
  if (ZSTD_getFrameHeader(&header, ress->reader->data, ress->reader->available) == 0) {
    unsigned long long windowSize = header.windowSize;
    unsigned windowLog = 0;
    while ((windowSize >> windowLog) > 1) windowLog++;
    // The loop gives the log rounded down; a size that is not a power of two needs one more. A
    // window of 150994944 bytes gives 27 in the loop and 28 here, while exactly 1 << 27 stays at
    // 27.
    if (windowSize & (windowSize - 1)) windowLog++;
    DISPLAYLEVEL(1, "%s : Window size larger than maximum : %llu > %u \n", srcFileName, windowSize, prefs->memLimit);
    if (windowLog <= ZSTD_WINDOWLOG_MAX_64 && windowLog <= 31) {
      // Rounds up to whole MiB so that the suggested limit really covers the window: 150994944
      // bytes gives 144, and one byte more gives 145.
      unsigned windowMB = static_cast<unsigned>((windowSize >> 20) + ((windowSize & ((1 << 20) - 1)) != 0));
      DISPLAYLEVEL(1, "%s : Use --long=%u or --memory=%uMB \n", srcFileName, windowLog, windowMB);
      return;
    }
  }
  // Reached when the header can't be parsed or the window needs a log above 31, where no option
  // would help.
  DISPLAYLEVEL(1, "%s : Window log larger than ZSTD_WINDOWLOG_MAX=%u; not supported \n", srcFileName, 31u);
}

// Decodes one frame into the writer.  Returns its size or kFrameError.
static uint64_t FIO_decodeZstdFrame(const FIO_RunContext *runCtx, const FIO_Preferences *prefs,
                                    DecompressionResources *ress, const char *srcFileName, uint64_t alreadyDecoded) {
  AsyncReader *reader = ress->reader;
  // The job taken here must go back to the writer on every way out, so both error returns and the
  // normal end call AsyncWriter_returnJob.
  IoJob *job = AsyncWriter_takeJob(ress->writer);
  size_t nameLen = strlen(srcFileName);
  // Long names are cut to their last 20 characters for the progress line: a 25-character name is
  // shown from index 5. Error messages still use the full name.
  const char *displayName =
      (nameLen > 20 && fioDisplay.verbosity < 3) ? srcFileName + nameLen - 20 : srcFileName;
  // A previous source may have failed in the middle of a frame. The reset drops that state, and
  // the library accepts a new prefix only between frames.
  ZSTD_DCtx_reset(ress->dctx, ZSTD_reset_session_only);
  // A prefix serves one frame only: give it again for every frame.
  if (prefs->patchMode && ress->dict.dictBuffer)
    FIO_checkLib("ZSTD_DCtx_refPrefix(ress.dctx, ress.dict.dictBuffer, ress.dict.dictBufferSize)",
                 ZSTD_DCtx_refPrefix(ress->dctx, ress->dict.dictBuffer, ress->dict.dictBufferSize));
  // Asks for the largest possible header up front, so the first decode call normally sees a
  // complete one. A shorter source is no error at this point.
  AsyncReader_fill(reader, ZSTD_FRAMEHEADERSIZE_MAX);
  uint64_t frameSize = 0;
  for (;;) {
    // Both buffers are rebuilt on each pass, because consuming and filling can move reader->data
    // and submitting can replace job.
    ZSTD_inBuffer inBuff = {reader->data, reader->available, 0};
    ZSTD_outBuffer outBuff = {job->buffer, job->bufCapacity, 0};
    // Taken before the decode call, so the progress line shows the total without this pass's
    // output. alreadyDecoded adds the earlier frames of the same source.
    HumanSize hs = UTIL_humanSize(alreadyDecoded + frameSize);
    size_t readSizeHint = ZSTD_decompressStream(ress->dctx, &outBuff, &inBuff);
    if (ZSTD_isError(readSizeHint)) {
      DISPLAYLEVEL(1, "%s : Decoding error (36) : %s \n", srcFileName, ZSTD_getErrorName(readSizeHint));
      FIO_explainWindowError(prefs, ress, readSizeHint, srcFileName);
      AsyncWriter_returnJob(ress->writer, job);
      return kFrameError;
    }
    // Test mode writes nothing: the same job buffer serves every call.
    if (outBuff.pos && !prefs->testOnly) {
      job->used = outBuff.pos;
      AsyncWriter_submitAndRetake(ress->writer, &job);
    }
    frameSize += outBuff.pos;
    if (FIO_progressRefreshDue()) {
      FIO_noteProgressTime();
      if (runCtx->filesTotal > 1)
        DISPLAY("\rDecompress: %2u/%2u files. Current: %s : %.*f%s...    ", runCtx->currentFileIndex + 1,
                runCtx->filesTotal, displayName, hs.decimals, hs.amount, hs.unitText);
      else
        DISPLAY("\r%-20.20s : %.*f%s...     ", displayName, hs.decimals, hs.amount, hs.unitText);
      if (fioDisplay.verbosity >= 4) fflush(stderr);
    }
    // Consumes only what the decoder took. Bytes past the end of the frame stay in the reader for
    // the next frame or for format recognition.
    AsyncReader_consume(reader, inBuff.pos);
    // The library returns 0 only when the frame is completely decoded and all its output is
    // flushed, so nothing is left to write.
    if (readSizeHint == 0) {
      AsyncWriter_returnJob(ress->writer, job);
      AsyncWriter_finishSparse(ress->writer);
      return frameSize;
    }
    // The hint is the decoder's preferred next input size. It is capped at ZSTD_DStreamInSize(),
    // the size the reader was created with.
    size_t toRead = std::min(readSizeHint, ZSTD_DStreamInSize());
    // The frame is unfinished here, so a fill that brings nothing more means the source was cut
    // off.
    if (reader->available < toRead && AsyncReader_fill(reader, toRead) == 0) {
      DISPLAYLEVEL(1, "%s : Read error (39) : premature end \n", srcFileName);
      AsyncWriter_returnJob(ress->writer, job);
      return kFrameError;
    }
  }
}

// Copies the rest of the source unchanged.  Returns 0.
static int FIO_copyThrough(DecompressionResources *ress) {
  AsyncReader *reader = ress->reader;
  // The chunk must fit the writer's job buffer, since n bytes are copied into it without another
  // check. With the library's stream sizes, both about 128 KiB, this gives 65536.
  size_t chunk = std::min<size_t>({65536, ZSTD_DStreamInSize(), ZSTD_DStreamOutSize()});
  IoJob *job = AsyncWriter_takeJob(ress->writer);
  // The bytes already read for format recognition are still in the reader, so the copy starts with
  // them and loses nothing.
  AsyncReader_fill(reader, chunk);
  while (reader->available) {
    size_t n = std::min(chunk, reader->available);
    memcpy(job->buffer, reader->data, n);
    job->used = n;
    AsyncWriter_submitAndRetake(ress->writer, &job);
    AsyncReader_consume(reader, n);
    AsyncReader_fill(reader, chunk);
  }
  AsyncWriter_returnJob(ress->writer, job);
  AsyncWriter_finishSparse(ress->writer);
  return 0;
}

// Decodes every frame of the attached source.  Returns 0 or 1.
static int FIO_decodeFrames(FIO_RunContext *runCtx, const FIO_Preferences *prefs, DecompressionResources *ress,
                            const char *dstFileName, const char *srcFileName) {
  AsyncReader *reader = ress->reader;
  // Test mode verifies: input that is not compressed must fail it.
  bool passThrough = !prefs->testOnly &&
                     (prefs->passThroughMode == 1 ||
                      (prefs->passThroughMode == -1 && prefs->overwriteExisting && FIO_isStdout(dstFileName)));
  uint64_t filesize = 0;
  // Four bytes are enough for each signature test below.
  AsyncReader_fill(reader, 4);
  // An empty source is an error even with pass-through on, because this test comes first.
  if (reader->available == 0) {
    DISPLAYLEVEL(1, "zstd: %s: unexpected end of file \n", srcFileName);
    return 1;
  }
  for (;;) {
    const unsigned char *buf = reader->data;
    size_t avail = reader->available;
    // Covers short sources as well as one to three stray bytes after a complete frame. With
    // pass-through they are copied as they are; otherwise the file fails.
    if (avail < 4) {
      if (passThrough) return FIO_copyThrough(ress);
      DISPLAYLEVEL(1, "zstd: %s: unknown header \n", srcFileName);
      return 1;
    }
    // Skippable frames also pass this test; they go through the decoder and add 0 to filesize.
    if (ZSTD_isFrame(buf, avail)) {
      uint64_t frameSize = FIO_decodeZstdFrame(runCtx, prefs, ress, srcFileName, filesize);
      // Output of earlier frames, and of the failed one so far, may already have gone to the
      // writer; the caller learns of the failure from the return value alone.
      if (frameSize == kFrameError) return 1;
      filesize += frameSize;
    } else if (buf[0] == 0x1F && buf[1] == 0x8B) {
      DISPLAYLEVEL(1, "zstd: %s: gzip file cannot be uncompressed (zstd compiled without HAVE_ZLIB) -- ignored \n",
                   srcFileName);
      return 1;
    } else if ((buf[0] == 0xFD && buf[1] == 0x37) || (buf[0] == 0x5D && buf[1] == 0x00)) {
      DISPLAYLEVEL(1, "zstd: %s: xz/lzma file cannot be uncompressed (zstd compiled without HAVE_LZMA) -- ignored \n",
                   srcFileName);
      return 1;
    } else if (buf[0] == 0x04 && buf[1] == 0x22 && buf[2] == 0x4D && buf[3] == 0x18) {
      DISPLAYLEVEL(1, "zstd: %s: lz4 file cannot be uncompressed (zstd compiled without HAVE_LZ4) -- ignored \n",
                   srcFileName);
      return 1;
    } else if (passThrough) {
      return FIO_copyThrough(ress);
    } else {
      DISPLAYLEVEL(1, "zstd: %s: unsupported format \n", srcFileName);
      return 1;
    }
    // Looks for another frame behind the one just decoded, so concatenated frames yield one
    // output: frames of 100 and 50 bytes give a filesize of 150.
    AsyncReader_fill(reader, 4);
    if (reader->available == 0) break;
  }
  runCtx->outputBytesTotal += filesize;
  FIO_clearProgressLine();
  if (FIO_perFileSummary(runCtx) && FIO_summaryGate())
    DISPLAY("%-20s: %llu bytes \n", srcFileName, static_cast<unsigned long long>(filesize));
  return 0;
}

namespace {

// Carries the arguments through the void pointer of FIO_DestinationSteps. It owns nothing and
// lives on the stack of FIO_decompressFilename_dstFile, so the callbacks may use it only while
// FIO_destinationProcedure runs.
struct DecompressDstCtx {
  FIO_RunContext *runCtx;
  FIO_Preferences *prefs;
  DecompressionResources *ress;
  const char *dstFileName;
  const char *srcFileName;
};

}  // namespace

static void FIO_decompressDst_attach(void *p, FILE *dst) {
  AsyncWriter_attachFile(static_cast<DecompressDstCtx *>(p)->ress->writer, dst);
}

static int FIO_decompressDst_process(void *p) {
  auto *c = static_cast<DecompressDstCtx *>(p);
  return FIO_decodeFrames(c->runCtx, c->prefs, c->ress, c->dstFileName, c->srcFileName);
}

// Uses AsyncWriter_detach, not the closing variant that FIO_decompressMany uses for its shared
// output, and passes its result on as the status.
static int FIO_decompressDst_finish(void *p) {
  return AsyncWriter_detach(static_cast<DecompressDstCtx *>(p)->ress->writer);
}

static int FIO_decompressFilename_dstFile(FIO_RunContext *runCtx, FIO_Preferences *prefs,
                                          DecompressionResources *ress, const char *dstFileName,
                                          const char *srcFileName, const stat_t *srcStat) {
  // A file already attached is the shared output opened by FIO_decompressMany, which also closes
  // it. Test mode has no destination at all. In both cases the frames are decoded directly,
  // without the open and finish steps.
  if (AsyncWriter_currentFile(ress->writer) || prefs->testOnly)
    return FIO_decodeFrames(runCtx, prefs, ress, dstFileName, srcFileName);
  DecompressDstCtx ctx{runCtx, prefs, ress, dstFileName, srcFileName};
  FIO_DestinationSteps steps{&ctx, FIO_decompressDst_attach, FIO_decompressDst_process, FIO_decompressDst_finish};
  return FIO_destinationProcedure(runCtx, prefs, srcFileName, srcStat, dstFileName, &steps);
}

static int FIO_decompressFilename_srcFile(FIO_RunContext *runCtx, FIO_Preferences *prefs,
                                          DecompressionResources *ress, const char *dstFileName,
                                          const char *srcFileName) {
  if (UTIL_isDirectory(srcFileName)) {
    DISPLAYLEVEL(1, "zstd: %s is a directory -- ignored \n", srcFileName);
    return 1;
  }
  stat_t srcStat;
  FILE *src = FIO_openSource(prefs, srcFileName, &srcStat);
  if (!src) return 1;
  bool isStdin = FIO_isStdin(srcFileName);
  uint64_t size = UTIL_statSize(&srcStat);
  // Small regular files don't repay the cost of threads. Stdin and sources of unknown size count
  // as large, and the choice is made anew for each source because the reader and writer are
  // reused.
  int threaded = isStdin || size == SIZE_UNKNOWN || size >= kAsyncMinSize;
  IoJobPool_setThreaded(&ress->reader->base, threaded);
  AsyncWriter_setThreaded(ress->writer, threaded);
  AsyncReader_attachFile(ress->reader, src);
  int result = FIO_decompressFilename_dstFile(runCtx, prefs, ress, dstFileName, srcFileName, &srcStat);
  // The reader must let go of the file before it is closed below. This runs after failures too, so
  // the next source starts with a detached reader.
  AsyncReader_attachFile(ress->reader, nullptr);
  // A close error overrides a successful result and returns before the removal, so the source is
  // kept.
  if (FIO_closeSource(src, srcFileName)) return 1;
  if (prefs->removeSources && result == 0 && !isStdin) {
    // Comes before the removal: once the source is gone, the output is the only copy left, and an
    // interrupt must not delete it.
    FIO_disarmInterruptCleanup();
    if (FIO_removeFileChecked(srcFileName, &srcStat)) {
      DISPLAYLEVEL(1, "zstd: %s: %s \n", srcFileName, strerror(errno));
      return 1;
    }
  }
  return result;
}

int FIO_decompressOne(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *dstFileName,
                      const char *srcFileName, const char *dictFileName) {
  DecompressionResources ress = FIO_createDResources(prefs, dictFileName);
  int result = FIO_decompressFilename_srcFile(runCtx, prefs, &ress, dstFileName, srcFileName);
  FIO_releaseDResources(&ress);
  return result;
}

// All inputs into one output, or each into its own derived name.
int FIO_decompressMany(FIO_RunContext *runCtx, FIO_Preferences *prefs, const char *const *srcNamesTable,
                       const char *outDirName, const char *outFileName, const char *dictFileName) {
  unsigned count = static_cast<unsigned>(runCtx->filesTotal);
  DecompressionResources ress = FIO_createDResources(prefs, dictFileName);
  int error = 0;
  if (outFileName) {
    // Both checks run before the output is opened, since opening could destroy an input of the
    // same name. Test mode skips the first one because it writes nothing.
    if ((!prefs->testOnly && FIO_outputIsAnInput(runCtx, srcNamesTable, outFileName)) ||
        FIO_confirmConcatenation(runCtx, prefs, outFileName, 1)) {
      FIO_releaseDResources(&ress);
      return 1;
    }
    if (!prefs->testOnly) {
      FILE *dst = FIO_openDestination(runCtx, prefs, nullptr, nullptr, outFileName, 0666);
      if (!dst) FIO_raiseFatal(19, "cannot open %s", outFileName);
      // With a file attached, FIO_decompressFilename_dstFile sends every source straight into it,
      // one after another.
      AsyncWriter_attachFile(ress.writer, dst);
    }
    for (; runCtx->currentFileIndex < runCtx->filesTotal; runCtx->currentFileIndex++) {
      int status = FIO_decompressFilename_srcFile(runCtx, prefs, &ress, outFileName,
                                                  srcNamesTable[runCtx->currentFileIndex]);
      if (!status) runCtx->filesProcessed++;
      // A failed source doesn't stop the loop; the others are still appended, and the function
      // returns nonzero at the end.
      error |= status;
    }
    if (!prefs->testOnly) {
      // Late write errors can surface only here, so a failure ends the run instead of passing as
      // success.
      if (int err = AsyncWriter_detachAndClose(ress.writer))
        FIO_raiseFatal(72, "Write error : %s : cannot properly close output file", strerror(err));
    }
  } else {
    char **dstNames = nullptr;
    if (outDirName) {
      dstNames = FIO_buildDecompressedNames(srcNamesTable, count, outDirName);
      // With an output directory, sources from different folders can map to one name, such as
      // a/x.zst and b/x.zst. This is checked before anything is written.
      if (FIO_findNameCollisions(dstNames, count)) {
        FIO_freeNameTable(dstNames, count);
        FIO_releaseDResources(&ress);
        return 1;
      }
    }
    for (; runCtx->currentFileIndex < runCtx->filesTotal; runCtx->currentFileIndex++) {
      const char *srcFileName = srcNamesTable[runCtx->currentFileIndex];
      const char *dstFileName =
          dstNames ? dstNames[runCtx->currentFileIndex] : FIO_decompressedName(srcFileName, nullptr);
      // Without a usable output name the file counts as failed and the loop moves on to the next.
      // Only names from the table are freed by this function.
      if (!dstFileName) {
        error = 1;
        continue;
      }
      int status = FIO_decompressFilename_srcFile(runCtx, prefs, &ress, dstFileName, srcFileName);
      if (!status) runCtx->filesProcessed++;
      error |= status;
    }
    if (dstNames) FIO_freeNameTable(dstNames, count);
  }
  // The closing total appears only for runs over several files of which at least one succeeded.
  if (runCtx->filesProcessed > 0 && runCtx->filesTotal > 1) {
    FIO_clearProgressLine();
    if (FIO_summaryGate())
      DISPLAY("%d files decompressed : %6llu bytes total \n", runCtx->filesProcessed,
              static_cast<unsigned long long>(runCtx->outputBytesTotal));
  }
  FIO_releaseDResources(&ress);
  return error;
}
