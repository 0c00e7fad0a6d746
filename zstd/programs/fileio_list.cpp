// Frame listing: walks the frames of each file by their headers, seeking
// over block contents, and prints a table or one block per file.
#include <cstdint>
#include <cstring>

#include "fileio_common.h"
#include "fs.h"

namespace {

// Lists compressed files without decoding them: it hops from frame header to frame header, gathers
// sizes, counts and flags in one record per file, prints that record and merges it into a running
// total. FIO_listFiles drives the run and FIO_listOneFile handles one name. FIO_scanFrames reads a
// chunk at each frame start, chooses by magic number and must leave the position exactly at the
// next frame, since the seeks are relative. The file size has to be in the record before the scan,
// which judges a proper end by it.
struct FrameListInfo {
  uint64_t decompressedSize;
  uint64_t compressedSize;
  uint64_t windowSize;
  int zstdFrames;
  int skippableFrames;
  // Sticky flag: one frame without a usable content size sets it, and the printers then leave out
  // the decompressed size and the ratio.
  int decompressedUnknown;
  // For a file, set once at least one frame carries a checksum; in the total the values are ANDed,
  // so there one file without a checksum clears it.
  int usesChecksum;
  unsigned char checksum[4];
  int fileCount;
  unsigned dictID;
};

// The result decides what FIO_listOneFile shows: after scanFrameError the partial figures are
// still printed and added to the total, after scanNotZstd or scanTruncated they are dropped.
enum ScanResult { scanOk = 0, scanFrameError = 1, scanNotZstd = 2, scanTruncated = 4 };

// Clears the low four bits, so the sixteen skippable magic numbers 0x184D2A50 to 0x184D2A5F
// compare equal to the first.
constexpr uint32_t kSkippableMask = 0xFFFFFFF0u;
constexpr size_t kHeaderMax = ZSTD_FRAMEHEADERSIZE_MAX;

// Assembles the value byte by byte, so host byte order and alignment do not matter: 28 B5 2F FD
// gives 0xFD2FB528. The casts precede the shifts because a high top byte would not fit a signed
// int.
uint32_t readLE32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Returns from the function that uses it, so anything held there must be released by the caller,
// as FIO_listOneFile does with srcFile.
#define LIST_ERROR(result, ...)       \
  do {                                \
    DISPLAYLEVEL(1, __VA_ARGS__);     \
    DISPLAYLEVEL(1, " \n");           \
    return (result);                  \
  } while (0)

// Walks the blocks of one Zstandard frame whose header starts the buffer.
static int FIO_scanZstdFrame(FrameListInfo *info, FILE *srcFile, const unsigned char *headerBuffer, size_t numBytesRead) {
  unsigned long long frameContentSize = ZSTD_getFrameContentSize(headerBuffer, numBytesRead);
  // Both sentinels are huge unsigned values that would ruin the sum, so they only raise the flag.
  if (frameContentSize == ZSTD_CONTENTSIZE_ERROR || frameContentSize == ZSTD_CONTENTSIZE_UNKNOWN)
    info->decompressedUnknown = 1;
  else
    info->decompressedSize += frameContentSize;
  ZSTD_FrameHeader header;
  if (ZSTD_getFrameHeader(&header, headerBuffer, numBytesRead) != 0)
    LIST_ERROR(scanFrameError, "Error: could not decode frame header");
  if (info->dictID != 0 && info->dictID != header.dictID) {
    DISPLAY("WARNING: File contains multiple frames with different dictionary IDs. Showing dictID 0 instead");
    info->dictID = 0;
  } else {
    info->dictID = header.dictID;
  }
  info->windowSize = header.windowSize;
  size_t headerSize = ZSTD_frameHeaderSize(headerBuffer, numBytesRead);
  if (ZSTD_isError(headerSize)) LIST_ERROR(scanFrameError, "Error: could not determine frame header size");
  // The read that filled the buffer usually ran past the header into the blocks, so the distance
  // is negative: 18 bytes read and a 6-byte header give -12.
  if (plat::seek64(srcFile, static_cast<int64_t>(headerSize) - static_cast<int64_t>(numBytesRead), SEEK_CUR) != 0)
    LIST_ERROR(scanFrameError, "Error: could not move to end of frame header");
  for (;;) {
    unsigned char blockHeaderBuffer[3];
    if (fread(blockHeaderBuffer, 1, 3, srcFile) != 3) LIST_ERROR(scanFrameError, "Error while reading block header");
    // Three little-endian bytes: bit 0 marks the last block, bits 1 and 2 hold the type, the upper
    // 21 bits the size. Bytes 25 03 00 give 0x325, which is 805: last block, type 2, size 100.
    uint32_t blockHeader = blockHeaderBuffer[0] | (blockHeaderBuffer[1] << 8) | (blockHeaderBuffer[2] << 16);
    uint32_t lastBlock = blockHeader & 1;
    uint32_t blockType = (blockHeader >> 1) & 3;
    int64_t blockSize = blockHeader >> 3;
    if (blockType == 3) LIST_ERROR(scanFrameError, "Error: unsupported block type");
    // A type 1 block stores a single byte to repeat and its size field is the regenerated length,
    // so one byte is skipped. Seeking past the end of a file normally succeeds, so a cut-off block
    // shows up only at the next read, here or in FIO_scanFrames.
    if (plat::seek64(srcFile, blockType == 1 ? 1 : blockSize, SEEK_CUR) != 0)
      LIST_ERROR(scanFrameError, "Error: could not skip to end of block");
    if (lastBlock) break;
  }
  if (header.checksumFlag) {
    info->usesChecksum = 1;
    if (fread(info->checksum, 1, 4, srcFile) != 4) LIST_ERROR(scanFrameError, "Error: could not read checksum");
  }
  info->zstdFrames++;
  return scanOk;
}

static int FIO_scanFrames(FrameListInfo *info, FILE *srcFile) {
  for (;;) {
    unsigned char headerBuffer[kHeaderMax];
    size_t numBytesRead = fread(headerBuffer, 1, sizeof(headerBuffer), srcFile);
    if (numBytesRead < ZSTD_FRAMEHEADERSIZE_MIN(ZSTD_f_zstd1)) {
      // An empty read alone does not prove a proper end, because a seek beyond the end yields one
      // too. If the last block is cut 10 bytes short and no checksum follows, the position is size
      // + 10 and the file counts as truncated.
      if (feof(srcFile) && numBytesRead == 0 && info->compressedSize > 0 && info->compressedSize != SIZE_UNKNOWN) {
        uint64_t pos = static_cast<uint64_t>(plat::tell64(srcFile));
        if (pos == info->compressedSize) return scanOk;
        LIST_ERROR(scanTruncated, "Error: seeked to position %llu, which is beyond file size of %llu\n",
                   static_cast<unsigned long long>(pos), static_cast<unsigned long long>(info->compressedSize));
      }
      // An empty file lands here as well, since its compressedSize is 0, and so do a few stray
      // bytes after the last frame.
      if (feof(srcFile)) LIST_ERROR(scanNotZstd, "Error: reached end of file with incomplete frame");
      LIST_ERROR(scanFrameError, "Error: did not reach end of file but ran out of frames");
    }
    uint32_t magic = readLE32(headerBuffer);
    if (magic == ZSTD_MAGICNUMBER) {
      int r = FIO_scanZstdFrame(info, srcFile, headerBuffer, numBytesRead);
      if (r != scanOk) return r;
    } else if ((magic & kSkippableMask) == ZSTD_MAGIC_SKIPPABLE_START) {
      // The length field ends at byte 8, while the minimum checked above lets shorter reads
      // through.
      if (numBytesRead < 8) LIST_ERROR(scanTruncated, "Error: reached end of file with incomplete skippable frame");
      // 64-bit signed distance: a huge stored length must not wrap into a
      // backward seek that would loop for ever.
      int64_t distance = 8 + static_cast<int64_t>(readLE32(headerBuffer + 4)) - static_cast<int64_t>(numBytesRead);
      // With 18 bytes read, a content length of 100 moves 8 + 100 - 18 = 90 forward, and a length
      // of 4 moves 6 back to the next frame.
      if (plat::seek64(srcFile, distance, SEEK_CUR) != 0)
        LIST_ERROR(scanFrameError, "Error: could not find end of skippable frame");
      info->skippableFrames++;
    } else {
      return scanNotZstd;
    }
  }
}

static void FIO_printFileInfo(const char *inFileName, const FrameListInfo *info, int displayLevel) {
  HumanSize window = UTIL_humanSize(info->windowSize);
  HumanSize compressed = UTIL_humanSize(info->compressedSize);
  HumanSize decompressed = UTIL_humanSize(info->decompressedSize);
  const char *checkString = info->usesChecksum ? "XXH64" : "None";
  double ratio = info->compressedSize == 0 ? 0
                                           : static_cast<double>(info->decompressedSize) /
                                                 static_cast<double>(info->compressedSize);
  // Up to level 2 a file is one row under the heading from FIO_listFiles, so the column widths
  // must stay in step with that line and with the totals row.
  if (displayLevel <= 2) {
    if (info->decompressedUnknown)
      printf("%6d  %5d  %6.*f%4s                       %5s  %s\n", info->skippableFrames + info->zstdFrames,
             info->skippableFrames, compressed.decimals, compressed.amount, compressed.unitText, checkString,
             inFileName);
    else
      printf("%6d  %5d  %6.*f%4s  %8.*f%4s  %5.3f  %5s  %s\n", info->skippableFrames + info->zstdFrames,
             info->skippableFrames, compressed.decimals, compressed.amount, compressed.unitText,
             decompressed.decimals, decompressed.amount, decompressed.unitText, ratio, checkString, inFileName);
    return;
  }
  printf("%s \n", inFileName);
  printf("# Zstandard Frames: %d\n", info->zstdFrames);
  if (info->skippableFrames) printf("# Skippable Frames: %d\n", info->skippableFrames);
  printf("DictID: %u\n", info->dictID);
  printf("Window Size: %.*f%s (%llu B)\n", window.decimals, window.amount, window.unitText,
         static_cast<unsigned long long>(info->windowSize));
  printf("Compressed Size: %.*f%s (%llu B)\n", compressed.decimals, compressed.amount, compressed.unitText,
         static_cast<unsigned long long>(info->compressedSize));
  if (!info->decompressedUnknown) {
    printf("Decompressed Size: %.*f%s (%llu B)\n", decompressed.decimals, decompressed.amount, decompressed.unitText,
           static_cast<unsigned long long>(info->decompressedSize));
    printf("Ratio: %.4f\n", ratio);
  }
  // The bytes are stored lowest first, so they are printed in reverse to read as one hex number.
  // With several frames there is no single value, and only the method is named.
  if (info->usesChecksum && info->zstdFrames == 1)
    printf("Check: %s %02x%02x%02x%02x\n", checkString, info->checksum[3], info->checksum[2], info->checksum[1],
           info->checksum[0]);
  else
    printf("Check: %s\n", checkString);
  printf("\n");
}

// The sums and ORs start from zero, but the AND on usesChecksum needs a total that starts at 1, as
// FIO_listFiles sets it.
static void FIO_addToTotals(FrameListInfo *total, const FrameListInfo *info) {
  total->decompressedSize += info->decompressedSize;
  total->compressedSize += info->compressedSize;
  total->zstdFrames += info->zstdFrames;
  total->skippableFrames += info->skippableFrames;
  total->fileCount += info->fileCount;
  total->decompressedUnknown |= info->decompressedUnknown;
  total->usesChecksum &= info->usesChecksum;
  total->windowSize = 0;
  total->dictID = 0;
  memset(total->checksum, 0, sizeof(total->checksum));
}

static int FIO_listOneFile(FrameListInfo *total, const char *inFileName, int displayLevel) {
  if (!UTIL_isRegularFile(inFileName)) {
    DISPLAYLEVEL(1, "Error : %s is not a file", inFileName);
    DISPLAYLEVEL(1, " \n");
    if (displayLevel > 2) printf("\n");
    return 1;
  }
  stat_t srcStat;
  FILE *srcFile = FIO_openSource(nullptr, inFileName, &srcStat);
  if (!srcFile) {
    DISPLAYLEVEL(1, "Error: could not open source file %s", inFileName);
    DISPLAYLEVEL(1, " \n");
    if (displayLevel > 2) printf("\n");
    return 1;
  }
  FrameListInfo info{};
  info.compressedSize = UTIL_statSize(&srcStat);
  int result = FIO_scanFrames(&info, srcFile);
  fclose(srcFile);
  info.fileCount = 1;
  switch (result) {
    case scanOk:
      break;
    case scanFrameError:
      DISPLAYLEVEL(1, "Error while parsing \"%s\" \n", inFileName);
      // Leaves only the switch, so the figures gathered so far are still printed and totalled; the
      // final return reports the failure.
      break;
    case scanNotZstd:
      printf("File \"%s\" not compressed by zstd \n", inFileName);
      if (displayLevel > 2) printf("\n");
      return 1;
    default:
      printf("File \"%s\" is truncated \n", inFileName);
      if (displayLevel > 2) printf("\n");
      return 1;
  }
  FIO_printFileInfo(inFileName, &info, displayLevel);
  FIO_addToTotals(total, &info);
  return result != scanOk;
}

int FIO_listFiles(unsigned numFiles, const char *const *filenameTable, int displayLevel) {
  // The whole list is checked before any row is printed, so a stdin marker in any place stops the
  // run.
  for (unsigned i = 0; i < numFiles; i++) {
    if (FIO_isStdin(filenameTable[i])) {
      DISPLAYLEVEL(1, "zstd: --list does not support reading from standard input");
      DISPLAYLEVEL(1, " \n");
      return 1;
    }
  }
  if (numFiles == 0) {
    if (!UTIL_isConsole(stdin)) DISPLAYLEVEL(1, "zstd: --list does not support reading from standard input \n");
    DISPLAYLEVEL(1, "No files given \n");
    return 1;
  }
  if (displayLevel <= 2) printf("Frames  Skips  Compressed  Uncompressed  Ratio  Check  Filename\n");
  FrameListInfo total{};
  total.usesChecksum = 1;
  int error = 0;
  for (unsigned i = 0; i < numFiles; i++) error |= FIO_listOneFile(&total, filenameTable[i], displayLevel);
  // fileCount covers only files that reached the total: three names, one of them not zstd, end as
  // 2 files.
  if (numFiles > 1 && displayLevel <= 2) {
    HumanSize compressed = UTIL_humanSize(total.compressedSize);
    HumanSize decompressed = UTIL_humanSize(total.decompressedSize);
    double ratio = total.compressedSize == 0 ? 0
                                             : static_cast<double>(total.decompressedSize) /
                                                   static_cast<double>(total.compressedSize);
    const char *checkString = total.usesChecksum ? "XXH64" : "";
    printf("----------------------------------------------------------------- \n");
    if (total.decompressedUnknown)
      printf("%6d  %5d  %6.*f%4s                       %5s  %u files\n", total.skippableFrames + total.zstdFrames,
             total.skippableFrames, compressed.decimals, compressed.amount, compressed.unitText, checkString,
             static_cast<unsigned>(total.fileCount));
    else
      printf("%6d  %5d  %6.*f%4s  %8.*f%4s  %5.3f  %5s  %u files\n", total.skippableFrames + total.zstdFrames,
             total.skippableFrames, compressed.decimals, compressed.amount, compressed.unitText,
             decompressed.decimals, decompressed.amount, decompressed.unitText, ratio, checkString,
             static_cast<unsigned>(total.fileCount));
  }
  return error;
}
