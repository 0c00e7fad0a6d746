// Records that drive the file layer: the preferences of one run, the run
// context with its counters, and the process-wide display settings.
#pragma once
#include <cstddef>
#include <cstdint>

enum FIO_Format : int32_t { formatZstd = 0, formatGzip = 1, formatXz = 2, formatLzma = 3, formatLz4 = 4 };

enum FIO_ProgressMode : int32_t { progressAuto = 0, progressNever = 1, progressAlways = 2 };

// overlapLog, ldmBucketSizeLog and ldmHashRateLog when no option set them:
// the library then chooses.
constexpr int32_t FIO_paramUnset = 9999;

// Switches of the library that take "automatic", "on" or "off".
enum FIO_ParamSwitch : int32_t { switchAuto = 0, switchEnable = 1, switchDisable = 2 };

// Every setting of one compression, decompression or test run.  Defaults
// are set in FIO_newPreferences only.
struct FIO_Preferences {
  FIO_Format format;
  uint32_t sparseMode;  // 0 off, 1 automatic, 2 forced
  int32_t dictIDFlag;
  int32_t checksumFlag;  // 0 none, 1 default, 2 requested
  int32_t jobSize;
  int32_t overlapLog;
  int32_t adaptEnabled;
  FIO_ParamSwitch useRowMatchFinder;
  int32_t rsyncable;
  int32_t adaptMinLevel;
  int32_t adaptMaxLevel;
  int32_t ldmFlag;
  int32_t ldmHashLog;
  int32_t ldmMinMatch;
  int32_t ldmBucketSizeLog;
  int32_t ldmHashRateLog;
  size_t streamSrcSize;
  size_t targetCBlockSize;
  int32_t srcSizeHint;
  int32_t testOnly;
  FIO_ParamSwitch literalCompressionMode;
  int32_t removeSources;
  int32_t overwriteExisting;
  int32_t asyncEnabled;
  uint32_t memLimit;
  int32_t nbWorkers;
  int32_t skipCompressedInputs;
  int32_t patchMode;
  int32_t contentSize;
  int32_t acceptBlockDevices;
  int32_t passThroughMode;  // -1 automatic, 0 off, 1 on
  FIO_ParamSwitch dictMapping;
};

// Counters of one run over a list of inputs.
struct FIO_RunContext {
  int32_t filesTotal;
  int32_t stdinIsInput;
  int32_t stdoutIsOutput;
  int32_t currentFileIndex;
  int32_t filesProcessed;
  uint64_t inputBytesTotal;
  uint64_t outputBytesTotal;
};

struct FIO_DisplaySettings {
  int32_t verbosity;
  FIO_ProgressMode progressMode;
};

// Process-wide, so that listing and the I/O workers see it too.
extern FIO_DisplaySettings fioDisplay;
