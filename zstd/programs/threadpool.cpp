// Worker pool with a bounded ring of jobs.  One lock guards the whole pool;
// jobs run without it, so a job may submit to another pool.
#include "threadpool.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

struct WorkerPool {
  std::vector<ThreadHandle> workerHandles;
  size_t startedCount = 0;
  size_t runLimit = 0;
  std::vector<WorkerJob> jobRing;
  size_t takeIndex = 0;
  size_t putIndex = 0;
  size_t ringSlots = 0;
  size_t runningCount = 0;
  bool ringEmpty = true;
  std::mutex poolLock;
  // Submitters and idle-waiters both wait here; every change that frees
  // space or ends a job wakes all of them, so neither kind can starve.
  std::condition_variable spaceCond;
  std::condition_variable workCond;
  bool stopping = false;
};

namespace {

void workerLoop(void *opaque) {
  WorkerPool *pool = static_cast<WorkerPool *>(opaque);
  for (;;) {
    std::unique_lock<std::mutex> lock(pool->poolLock);
    while (pool->ringEmpty || pool->runningCount >= pool->runLimit) {
      if (pool->stopping) return;
      pool->workCond.wait(lock);
    }
    WorkerJob job = pool->jobRing[pool->takeIndex];
    pool->takeIndex = (pool->takeIndex + 1) % pool->ringSlots;
    pool->runningCount++;
    pool->ringEmpty = (pool->takeIndex == pool->putIndex);
    pool->spaceCond.notify_all();
    lock.unlock();

    job.function(job.arg);

    lock.lock();
    pool->runningCount--;
    pool->spaceCond.notify_all();
  }
}

bool ringFull(const WorkerPool *pool) {
  if (pool->ringSlots > 1) return (pool->putIndex + 1) % pool->ringSlots == pool->takeIndex;
  return pool->runningCount == pool->runLimit || !pool->ringEmpty;
}

}  // namespace

WorkerPool *WPOOL_create(size_t nbThreads, size_t queueSize) {
  if (nbThreads == 0) return nullptr;
  WorkerPool *pool = new (std::nothrow) WorkerPool;
  if (!pool) return nullptr;
  pool->ringSlots = queueSize + 1;
  pool->jobRing.resize(pool->ringSlots, WorkerJob{nullptr, nullptr});
  pool->workerHandles.resize(nbThreads);
  pool->runLimit = nbThreads;
  for (size_t i = 0; i < nbThreads; i++) {
    if (THREAD_start(&pool->workerHandles[i], workerLoop, pool) != 0) {
      WPOOL_free(pool);
      return nullptr;
    }
    pool->startedCount++;
  }
  return pool;
}

void WPOOL_submit(WorkerPool *pool, WorkerFunction function, void *arg) {
  std::unique_lock<std::mutex> lock(pool->poolLock);
  while (ringFull(pool)) {
    if (pool->stopping) return;
    pool->spaceCond.wait(lock);
  }
  if (pool->stopping) return;
  pool->jobRing[pool->putIndex] = WorkerJob{function, arg};
  pool->ringEmpty = false;
  pool->putIndex = (pool->putIndex + 1) % pool->ringSlots;
  pool->workCond.notify_one();
}

void WPOOL_waitIdle(WorkerPool *pool) {
  std::unique_lock<std::mutex> lock(pool->poolLock);
  while (!pool->ringEmpty || pool->runningCount > 0) pool->spaceCond.wait(lock);
}

void WPOOL_free(WorkerPool *pool) {
  if (!pool) return;
  {
    std::lock_guard<std::mutex> lock(pool->poolLock);
    pool->stopping = true;
  }
  pool->spaceCond.notify_all();
  pool->workCond.notify_all();
  for (size_t i = 0; i < pool->startedCount; i++) THREAD_join(&pool->workerHandles[i]);
  delete pool;
}

namespace {

// The start record lives on the starter's stack; the starter waits until the
// new thread has copied what it needs.
struct StartRecord {
  WorkerFunction function;
  void *arg;
  bool started = false;
  std::mutex lock;
  std::condition_variable cond;
};

void trampoline(StartRecord *record) {
  WorkerFunction function = record->function;
  void *arg = record->arg;
  {
    std::lock_guard<std::mutex> lock(record->lock);
    record->started = true;
    record->cond.notify_one();
  }
  function(arg);
}

}  // namespace

int THREAD_start(ThreadHandle *handle, WorkerFunction function, void *arg) {
  StartRecord record;
  record.function = function;
  record.arg = arg;
  // The standard thread reports a failed start only by an exception; turn it
  // into the error number callers expect.
  try {
    handle->thread = std::thread(trampoline, &record);
  } catch (const std::system_error &e) {
    return e.code().value() ? e.code().value() : EAGAIN;
  }
  std::unique_lock<std::mutex> lock(record.lock);
  record.cond.wait(lock, [&] { return record.started; });
  return 0;
}

int THREAD_join(ThreadHandle *handle) {
  if (!handle || !handle->thread.joinable()) return 0;
  try {
    handle->thread.join();
  } catch (const std::system_error &e) {
    return e.code().value() ? e.code().value() : EINVAL;
  }
  return 0;
}
