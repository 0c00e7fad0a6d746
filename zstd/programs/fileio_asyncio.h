// Read-ahead and write-behind for decompression: two job pools, each with
// at most one I/O thread, and the sparse writer that skips runs of zeros.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "fileio_types.h"
#include "threadpool.h"

struct IoJobPool;

// One unit of I/O with its own buffer.
struct IoJob {
  IoJobPool *pool;
  FILE *file;
  void *buffer;
  size_t bufCapacity;
  size_t used;      // reader: bytes read; writer: bytes to write
  uint64_t offset;  // reader: position of the data in the source
};

inline constexpr int kMaxIoJobs = 10;
// Below this size a file is read and written without the I/O threads.
inline constexpr uint64_t kAsyncMinSize = 3 * (128 << 10);

struct IoJobPool {
  WorkerPool *workers;
  int threaded;
  int jobCount;
  FIO_Preferences *prefs;
  WorkerFunction jobFunction;
  FILE *file;
  std::mutex *lock;  // only with a worker
  IoJob *freeJobs[kMaxIoJobs];
  int freeCount;
  size_t jobCapacity;
};

struct AsyncReader {
  IoJobPool base;
  int reachedEnd;
  uint64_t nextReadOffset;
  uint64_t expectedOffset;
  IoJob *heldJob;
  int idleJobs;  // consumed and not yet reading again (main thread only)
  unsigned char *joinBuffer;
  const unsigned char *data;  // first unconsumed byte
  size_t available;
  IoJob *doneJobs[kMaxIoJobs];
  int doneCount;
  std::condition_variable *jobDone;  // only with a worker
};

struct AsyncWriter {
  IoJobPool base;
  uint32_t pendingSkip;
  int discarding;  // the attached file is the null device
};

// Switches between the worker and inline operation, joining first.
void IoJobPool_setThreaded(IoJobPool *pool, int threaded);

AsyncReader *AsyncReader_create(FIO_Preferences *prefs, size_t jobCapacity);
// Resets for a new source (nullptr detaches) and starts reading ahead.
void AsyncReader_attachFile(AsyncReader *reader, FILE *file);
// Brings in the next job's bytes when fewer than min(n, jobCapacity) are
// available.  Returns the bytes added (0 when none were needed or at end).
size_t AsyncReader_fill(AsyncReader *reader, size_t n);
void AsyncReader_consume(AsyncReader *reader, size_t n);
void AsyncReader_destroy(AsyncReader *reader);

AsyncWriter *AsyncWriter_create(FIO_Preferences *prefs, size_t jobCapacity);
// Attaches a destination (nullptr detaches).  Into the null device the
// writes stay on the calling thread: write-behind only pays where a write
// takes time (files, pipes).
void AsyncWriter_attachFile(AsyncWriter *writer, FILE *file);
// Writes behind on the I/O thread when `threaded` and the destination gains.
void AsyncWriter_setThreaded(AsyncWriter *writer, int threaded);
FILE *AsyncWriter_currentFile(const AsyncWriter *writer);
IoJob *AsyncWriter_takeJob(AsyncWriter *writer);
// Queues *job (with `used` set) and replaces it with a fresh one.
void AsyncWriter_submitAndRetake(AsyncWriter *writer, IoJob **job);
void AsyncWriter_returnJob(AsyncWriter *writer, IoJob *job);
// Waits for queued writes and materialises a pending sparse skip.
void AsyncWriter_finishSparse(AsyncWriter *writer);
// Finishes the queued writes, flushes and detaches the stream, which stays
// open.  Returns 0 or the errno of a failed flush.
int AsyncWriter_detach(AsyncWriter *writer);
// Finishes, detaches and closes the stream.  Returns 0 or the errno of a
// failed close.
int AsyncWriter_detachAndClose(AsyncWriter *writer);
void AsyncWriter_destroy(AsyncWriter *writer);

// Writes buffer, skipping runs of zero words where sparse output is on.
// Returns the new pending skip.
uint32_t FIO_writeSparse(FILE *file, const void *buffer, size_t bufferSize, const FIO_Preferences *prefs,
                         uint32_t pendingSkip);
// Materialises a pending skip at the end of the output.
void FIO_finishSparse(const FIO_Preferences *prefs, FILE *file, uint32_t pendingSkip);
