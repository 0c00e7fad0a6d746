// A small worker pool with a bounded ring of jobs, and the thread primitives
// under it.  The asynchronous reader and writer each use a one-thread pool.
#pragma once
#include <cstddef>
#include <thread>

using WorkerFunction = void (*)(void *arg);

struct WorkerJob {
  WorkerFunction function;
  void *arg;
};

struct WorkerPool;

// A running pool of nbThreads workers whose queue holds queueSize jobs, or
// nullptr when nbThreads is 0 or an allocation or a thread start fails.
WorkerPool *WPOOL_create(size_t nbThreads, size_t queueSize);
// Queues one job; blocks while the queue is full.  Does nothing once the
// pool is being freed.
void WPOOL_submit(WorkerPool *pool, WorkerFunction function, void *arg);
// Blocks until no job is queued or running.
void WPOOL_waitIdle(WorkerPool *pool);
// Stops the workers after the queued jobs have run, joins them and frees the
// pool.  nullptr is harmless.
void WPOOL_free(WorkerPool *pool);

// A thread handle; empty until THREAD_start fills it.
struct ThreadHandle {
  std::thread thread;
};

// Starts function(arg) on a new thread and returns once the thread runs.
// Returns 0, or an error number when the thread cannot be created.
int THREAD_start(ThreadHandle *handle, WorkerFunction function, void *arg);
// Waits for the thread to end.  Returns 0 (also for an empty handle), or an
// error number when the wait fails.
int THREAD_join(ThreadHandle *handle);
