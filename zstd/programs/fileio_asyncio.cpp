// Job pools for read-ahead and write-behind, and the sparse writer.
#include "fileio_asyncio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fileio_common.h"
#include "fs.h"

// Runs file reads and writes as jobs, on a worker thread when asynchronous I/O is on and inline
// otherwise. Jobs with fixed-size buffers circulate between a free list, the worker and the
// caller, and the pool lock guards the free list and the reader's done list while the worker is in
// use. The reader issues jobs in source order, and AsyncReader_fill hands them back by offset. The
// writer's jobs pass a count of unwritten zero bytes from one to the next. Attach a file before
// taking jobs, and give taken jobs back before the pool is destroyed.
static constexpr int kQueueSize = 8;

// ---- common pool ----

static void IoJobPool_init(IoJobPool *pool, FIO_Preferences *prefs, WorkerFunction jobFunction,
                           size_t jobCapacity) {
  pool->workers = nullptr;
  pool->threaded = 0;
  pool->prefs = prefs;
  pool->jobFunction = jobFunction;
  pool->lock = nullptr;
  pool->file = nullptr;
  pool->freeCount = 0;
  pool->jobCapacity = jobCapacity;
  if (prefs->asyncEnabled) {
    pool->lock = new std::mutex;
    pool->workers = WPOOL_create(1, kQueueSize);
    if (!pool->workers) FIO_raiseFatal(104, "Failed creating I/O thread pool");
    pool->threaded = 1;
  }
  pool->jobCount = pool->workers ? kMaxIoJobs : 2;
  for (int i = 0; i < pool->jobCount; i++) {
    auto *job = static_cast<IoJob *>(malloc(sizeof(IoJob)));
    void *buffer = malloc(jobCapacity);
    if (!job || !buffer) FIO_raiseFatal(101, "Allocation error : not enough memory");
    *job = IoJob{pool, nullptr, buffer, jobCapacity, 0, 0};
    pool->freeJobs[pool->freeCount++] = job;
  }
}

// False also when a worker exists but the pool was switched to inline use. The lock can then be
// skipped, because IoJobPool_setThreaded joined the worker before changing the flag.
static bool IoJobPool_locked(const IoJobPool *pool) { return pool->workers && pool->threaded; }

// Waits until no job is queued or running.
static void IoJobPool_join(IoJobPool *pool) {
  if (IoJobPool_locked(pool)) WPOOL_waitIdle(pool->workers);
}

// Frees the jobs on the free list and no others, so held, done or taken jobs must have been given
// back first.
static void IoJobPool_destroy(IoJobPool *pool) {
  IoJobPool_join(pool);
  WPOOL_free(pool->workers);
  pool->workers = nullptr;
  delete pool->lock;
  pool->lock = nullptr;
  for (int i = 0; i < pool->freeCount; i++) {
    free(pool->freeJobs[i]->buffer);
    free(pool->freeJobs[i]);
  }
  pool->freeCount = 0;
}

// Needs at least one free job; the count is not checked here. The job copies the pool's current
// file now, so one taken before an attach keeps the earlier file.
static IoJob *IoJobPool_takeJob(IoJobPool *pool) {
  IoJob *job;
  if (IoJobPool_locked(pool)) {
    std::lock_guard<std::mutex> g(*pool->lock);
    // The longest-free job: the newest was just used on the other thread's
    // core, and reusing it at once makes its cache lines move back and forth.
    job = pool->freeJobs[0];
    pool->freeCount--;
    for (int i = 0; i < pool->freeCount; i++) pool->freeJobs[i] = pool->freeJobs[i + 1];
  } else {
    job = pool->freeJobs[--pool->freeCount];
  }
  job->used = 0;
  job->file = pool->file;
  job->offset = 0;
  return job;
}

static void IoJobPool_returnJobUnlocked(IoJobPool *pool, IoJob *job) { pool->freeJobs[pool->freeCount++] = job; }

static void IoJobPool_returnJob(IoJobPool *pool, IoJob *job) {
  if (IoJobPool_locked(pool)) {
    std::lock_guard<std::mutex> g(*pool->lock);
    IoJobPool_returnJobUnlocked(pool, job);
  } else {
    IoJobPool_returnJobUnlocked(pool, job);
  }
}

static void IoJobPool_submit(IoJobPool *pool, IoJob *job) {
  if (IoJobPool_locked(pool))
    WPOOL_submit(pool->workers, pool->jobFunction, job);
  else
    pool->jobFunction(job);
}

// Joins before the flag changes, because with threaded at 0 IoJobPool_join no longer waits. On a
// pool made without a worker, setting 1 still leaves the jobs inline.
void IoJobPool_setThreaded(IoJobPool *pool, int threaded) {
  if (pool->threaded == threaded) return;
  IoJobPool_join(pool);
  pool->threaded = threaded;
}

// ---- reader ----

static void AsyncReader_readJob(void *arg) {
  auto *job = static_cast<IoJob *>(arg);
  // base is the first member, so the pool's address is also the reader's.
  auto *reader = reinterpret_cast<AsyncReader *>(job->pool);
  if (reader->reachedEnd) {
    job->used = 0;
  } else {
    job->used = fread(job->buffer, 1, job->bufCapacity, job->file);
    if (job->used < job->bufCapacity) {
      if (ferror(job->file)) FIO_raiseFatal(37, "Read error");
      if (!feof(job->file)) FIO_raiseFatal(37, "Unexpected short read");
      reader->reachedEnd = 1;
    }
  }
  if (IoJobPool_locked(&reader->base)) {
    std::lock_guard<std::mutex> g(*reader->base.lock);
    reader->doneJobs[reader->doneCount++] = job;
    reader->jobDone->notify_all();
  } else {
    reader->doneJobs[reader->doneCount++] = job;
  }
}

// Offsets are given out here, but the read simply continues at the stream's position, so jobs must
// run in the order they are issued. With a capacity of 100 they get 0, 100, 200.
static void AsyncReader_issueRead(AsyncReader *reader) {
  IoJob *job = IoJobPool_takeJob(&reader->base);
  job->offset = reader->nextReadOffset;
  reader->nextReadOffset += reader->base.jobCapacity;
  IoJobPool_submit(&reader->base, job);
}

AsyncReader *AsyncReader_create(FIO_Preferences *prefs, size_t jobCapacity) {
  auto *reader = static_cast<AsyncReader *>(calloc(1, sizeof(AsyncReader)));
  if (!reader) FIO_raiseFatal(100, "Allocation error : not enough memory");
  IoJobPool_init(&reader->base, prefs, AsyncReader_readJob, jobCapacity);
  // Twice the capacity is enough: AsyncReader_fill appends when fewer than jobCapacity bytes are
  // left over, and one job adds at most jobCapacity.
  reader->joinBuffer = static_cast<unsigned char *>(malloc(2 * jobCapacity));
  if (!reader->joinBuffer) FIO_raiseFatal(101, "Allocation error : not enough memory");
  if (reader->base.workers) reader->jobDone = new std::condition_variable;
  reader->data = reader->joinBuffer;
  return reader;
}

// Once the worker is joined, done and held jobs go back without the lock and unread data is
// dropped. The new file is set before a read is issued, because a job copies it from the pool when
// taken.
void AsyncReader_attachFile(AsyncReader *reader, FILE *file) {
  IoJobPool *pool = &reader->base;
  IoJobPool_join(pool);
  for (int i = 0; i < reader->doneCount; i++) IoJobPool_returnJobUnlocked(pool, reader->doneJobs[i]);
  reader->doneCount = 0;
  if (reader->heldJob) IoJobPool_returnJobUnlocked(pool, reader->heldJob);
  reader->heldJob = nullptr;
  reader->idleJobs = 0;
  IoJobPool_join(pool);
  pool->file = file;
  reader->nextReadOffset = 0;
  reader->expectedOffset = 0;
  reader->available = 0;
  reader->reachedEnd = 0;
  reader->data = reader->joinBuffer;
  if (!file) return;
  // Every free job starts reading ahead; nothing runs yet, so the count
  // can be read without the lock.
  int toIssue = pool->freeCount;
  for (int i = 0; i < toIssue; i++) AsyncReader_issueRead(reader);
}

// The completed job that continues the source, or nullptr at its end.
static IoJob *AsyncReader_nextInOrder(AsyncReader *reader) {
  // Matching by offset also finds the end: with a capacity of 100, a short read of 60 bytes at 100
  // moves expectedOffset to 160, while the next job starts at 200, so nothing matches.
  IoJobPool *pool = &reader->base;
  auto search = [reader]() -> IoJob * {
    for (int i = 0; i < reader->doneCount; i++) {
      IoJob *job = reader->doneJobs[i];
      if (job->offset == reader->expectedOffset) {
        reader->doneJobs[i] = reader->doneJobs[--reader->doneCount];
        reader->expectedOffset += job->used;
        return job;
      }
    }
    return nullptr;
  };
  auto inFlight = [reader, pool]() {
    // Of 10 jobs, none held, 3 done and 2 free leaves 5 with the worker. At 0 no completion can
    // still arrive, and waiting would not end.
    return pool->jobCount - (reader->heldJob ? 1 : 0) - reader->doneCount - pool->freeCount;
  };
  if (!IoJobPool_locked(pool)) return search();
  std::unique_lock<std::mutex> g(*pool->lock);
  for (;;) {
    if (IoJob *job = search()) return job;
    if (inFlight() == 0) return nullptr;
    reader->jobDone->wait(g);
  }
}

// True when the job that continues the source has been read.
static bool AsyncReader_nextReady(AsyncReader *reader) {
  IoJobPool *pool = &reader->base;
  std::unique_lock<std::mutex> g;
  if (IoJobPool_locked(pool)) g = std::unique_lock<std::mutex>(*pool->lock);
  for (int i = 0; i < reader->doneCount; i++)
    if (reader->doneJobs[i]->offset == reader->expectedOffset) return true;
  return false;
}

// Adds at most one job per call. Leftover bytes must be moved before the held job is returned,
// since data may point into that job's buffer and the worker may refill it.
size_t AsyncReader_fill(AsyncReader *reader, size_t n) {
  size_t want = n < reader->base.jobCapacity ? n : reader->base.jobCapacity;
  if (reader->available >= want) return 0;
  bool append = false;
  if (reader->available > 0) {
    memmove(reader->joinBuffer, reader->data, reader->available);
    reader->data = reader->joinBuffer;
    append = true;
  }
  if (reader->heldJob) {
    IoJobPool_returnJob(&reader->base, reader->heldJob);
    reader->heldJob = nullptr;
    reader->idleJobs++;
  }
  // Consumed jobs read again in batches: each batch costs the reader thread
  // one wake-up, where a job at a time would cost one per job.  Before
  // waiting for the next piece, every idle job is put back to work.
  if (reader->idleJobs > 0 && (reader->idleJobs >= reader->base.jobCount / 2 || !AsyncReader_nextReady(reader))) {
    for (; reader->idleJobs > 0; reader->idleJobs--) AsyncReader_issueRead(reader);
  }
  IoJob *job = AsyncReader_nextInOrder(reader);
  if (!job) return 0;
  reader->heldJob = job;
  if (append) {
    memcpy(reader->joinBuffer + reader->available, job->buffer, job->used);
    reader->available += job->used;
  } else {
    // No copy is made: data points into the held job's buffer and stays valid until a later fill
    // returns that job.
    reader->data = static_cast<const unsigned char *>(job->buffer);
    reader->available = job->used;
  }
  return job->used;
}

void AsyncReader_consume(AsyncReader *reader, size_t n) {
  reader->data += n;
  reader->available -= n;
}

void AsyncReader_destroy(AsyncReader *reader) {
  if (!reader) return;
  // Detaching brings the done and held jobs back to the free list, which IoJobPool_destroy needs.
  // The source stream itself is not closed.
  AsyncReader_attachFile(reader, nullptr);
  IoJobPool_destroy(&reader->base);
  delete reader->jobDone;
  free(reader->joinBuffer);
  free(reader);
}

// ---- writer ----

static void AsyncWriter_writeJob(void *arg) {
  auto *job = static_cast<IoJob *>(arg);
  auto *writer = reinterpret_cast<AsyncWriter *>(job->pool);
  // pendingSkip has no lock: it is handed from one write job to the next, so the jobs must run one
  // at a time and in order.
  writer->pendingSkip = FIO_writeSparse(job->file, job->buffer, job->used, writer->base.prefs, writer->pendingSkip);
  IoJobPool_returnJob(&writer->base, job);
}

AsyncWriter *AsyncWriter_create(FIO_Preferences *prefs, size_t jobCapacity) {
  auto *writer = static_cast<AsyncWriter *>(calloc(1, sizeof(AsyncWriter)));
  if (!writer) FIO_raiseFatal(100, "Allocation error : not enough memory");
  IoJobPool_init(&writer->base, prefs, AsyncWriter_writeJob, jobCapacity);
  return writer;
}

// pendingSkip is carried over, so the previous output needs AsyncWriter_finishSparse or a detach
// first. Attaching a later file does not turn threading back on; AsyncWriter_setThreaded does.
void AsyncWriter_attachFile(AsyncWriter *writer, FILE *file) {
  IoJobPool_join(&writer->base);
  writer->base.file = file;
  writer->discarding = file && writer->base.threaded && plat::isNullDevice(fileno(file));
  if (writer->discarding) IoJobPool_setThreaded(&writer->base, 0);
}

void AsyncWriter_setThreaded(AsyncWriter *writer, int threaded) {
  IoJobPool_setThreaded(&writer->base, threaded && !writer->discarding);
}

FILE *AsyncWriter_currentFile(const AsyncWriter *writer) { return writer->base.file; }

IoJob *AsyncWriter_takeJob(AsyncWriter *writer) { return IoJobPool_takeJob(&writer->base); }

// The submitted job must no longer be touched, as the worker may be writing it. Inline, the same
// job comes straight back from the top of the free list.
void AsyncWriter_submitAndRetake(AsyncWriter *writer, IoJob **job) {
  IoJobPool_submit(&writer->base, *job);
  *job = IoJobPool_takeJob(&writer->base);
}

void AsyncWriter_returnJob(AsyncWriter *writer, IoJob *job) { IoJobPool_returnJob(&writer->base, job); }

void AsyncWriter_finishSparse(AsyncWriter *writer) {
  // The worker updates pendingSkip, so it must be idle before the value is read.
  IoJobPool_join(&writer->base);
  FIO_finishSparse(writer->base.prefs, writer->base.file, writer->pendingSkip);
  writer->pendingSkip = 0;
}

int AsyncWriter_detach(AsyncWriter *writer) {
  AsyncWriter_finishSparse(writer);
  IoJobPool_join(&writer->base);
  FILE *f = writer->base.file;
  writer->base.file = nullptr;
  writer->discarding = 0;
  return f ? FIO_flushStream(f) : 0;
}

// The stream is saved first because detaching clears it. It is closed even after a failed flush,
// and the flush error is then the one returned.
int AsyncWriter_detachAndClose(AsyncWriter *writer) {
  FILE *f = writer->base.file;
  int err = AsyncWriter_detach(writer);
  if (!f) return 0;
  int closeErr = FIO_closeStream(f);
  return err ? err : closeErr;
}

void AsyncWriter_destroy(AsyncWriter *writer) {
  if (!writer) return;
  if (writer->base.file) AsyncWriter_detachAndClose(writer);
  IoJobPool_destroy(&writer->base);
  free(writer);
}

// ---- sparse writer ----

static constexpr uint32_t kSkipMax = 1u << 30;
static constexpr size_t kSegmentWords = 4096;

static void FIO_skipForward(FILE *file, uint32_t distance) {
  if (distance && plat::seek64(file, distance, SEEK_CUR) != 0)
    FIO_raiseFatal(92, "Sparse skip error ; try --no-sparse");
}

uint32_t FIO_writeSparse(FILE *file, const void *buffer, size_t bufferSize, const FIO_Preferences *prefs,
                         uint32_t pendingSkip) {
  if (prefs->testOnly || !file) return 0;
  if (prefs->sparseMode == 0) {
    if (fwrite(buffer, 1, bufferSize, file) != bufferSize)
      FIO_raiseFatal(70, "Write error : cannot write block : %s", strerror(errno));
    return 0;
  }
  // Keeps the 32-bit count from overflowing: a skip of 1 GiB plus 4096 seeks 1 GiB now and keeps
  // 4096.
  if (pendingSkip > kSkipMax) {
    if (plat::seek64(file, kSkipMax, SEEK_CUR) != 0) FIO_raiseFatal(91, "1 GB skip error (sparse file support)");
    pendingSkip -= kSkipMax;
  }
  const auto *bytes = static_cast<const unsigned char *>(buffer);
  size_t words = bufferSize / 8;
  // Zero words are skipped at the start of each 32 KiB segment; later ones are written. If one
  // segment is all zero and the next begins with 10 zero words, the seek is 32768 + 80 bytes and
  // 32688 bytes are written.
  for (size_t start = 0; start < words; start += kSegmentWords) {
    size_t segEnd = start + kSegmentWords < words ? start + kSegmentWords : words;
    size_t w = start;
    uint64_t word;
    for (; w < segEnd; w++) {
      memcpy(&word, bytes + w * 8, 8);
      if (word != 0) break;
    }
    pendingSkip += static_cast<uint32_t>((w - start) * 8);
    if (w < segEnd) {
      FIO_skipForward(file, pendingSkip);
      size_t len = (segEnd - w) * 8;
      if (fwrite(bytes + w * 8, 1, len, file) != len)
        FIO_raiseFatal(93, "Write error : cannot write block : %s", strerror(errno));
      pendingSkip = 0;
    }
  }
  // Bytes beyond the last whole word are checked singly: 20 bytes are 2 words and a tail of 4.
  size_t tail = bufferSize % 8;
  if (tail == 0) return pendingSkip;
  const unsigned char *t = bytes + words * 8;
  size_t z = 0;
  while (z < tail && t[z] == 0) z++;
  pendingSkip += static_cast<uint32_t>(z);
  if (z == tail) return pendingSkip;
  FIO_skipForward(file, pendingSkip);
  if (fwrite(t + z, 1, tail - z, file) != tail - z)
    FIO_raiseFatal(95, "Write error : cannot write end of decoded block : %s", strerror(errno));
  return 0;
}

void FIO_finishSparse(const FIO_Preferences *prefs, FILE *file, uint32_t pendingSkip) {
  if (pendingSkip == 0 || !file || prefs->testOnly) return;
  // A seek alone does not lengthen a file, so a skip of 4096 moves 4095 bytes and then writes one
  // zero.
  if (plat::seek64(file, static_cast<int64_t>(pendingSkip) - 1, SEEK_CUR) != 0)
    FIO_raiseFatal(69, "Final skip error (sparse file support)");
  static const unsigned char zero = 0;
  if (fwrite(&zero, 1, 1, file) != 1)
    FIO_raiseFatal(69, "Write error : cannot write last zero : %s", strerror(errno));
}
