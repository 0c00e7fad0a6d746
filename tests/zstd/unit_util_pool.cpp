// Worker pool, threads and clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "threadpool.h"
#include "timefn.h"

namespace {

// A gate that jobs wait on until the test opens it.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> ran{0};
  void wait() {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return open; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(m);
    open = true;
    cv.notify_all();
  }
};

void gatedJob(void *arg) {
  Gate *g = static_cast<Gate *>(arg);
  g->wait();
  g->ran++;
}

void countJob(void *arg) { static_cast<std::atomic<int> *>(arg)->fetch_add(1); }

// Starts a submission on another thread and tells whether it is still
// blocked after a short while.
bool submissionBlocks(WorkerPool *pool, Gate *gate, std::thread *submitter, std::atomic<bool> *done) {
  *submitter = std::thread([=] {
    WPOOL_submit(pool, gatedJob, gate);
    done->store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return !done->load();
}

TEST(Pool, NoThreadsNoPool) {
  EXPECT_EQ(WPOOL_create(0, 8), nullptr);
  WPOOL_free(nullptr);
}

TEST(Pool, QueueOfEightWhileOneRuns) {
  WorkerPool *pool = WPOOL_create(1, 8);
  ASSERT_NE(pool, nullptr);
  WPOOL_waitIdle(pool);  // a fresh pool is idle
  Gate gate;
  for (int i = 0; i < 9; i++) WPOOL_submit(pool, gatedJob, &gate);  // one runs, eight wait
  std::thread submitter;
  std::atomic<bool> done{false};
  EXPECT_TRUE(submissionBlocks(pool, &gate, &submitter, &done));
  gate.release();
  submitter.join();
  EXPECT_TRUE(done.load());
  WPOOL_waitIdle(pool);
  EXPECT_EQ(gate.ran.load(), 10);
  WPOOL_free(pool);
}

TEST(Pool, DirectHandOff) {
  WorkerPool *pool = WPOOL_create(1, 0);
  ASSERT_NE(pool, nullptr);
  Gate gate;
  WPOOL_submit(pool, gatedJob, &gate);
  std::thread submitter;
  std::atomic<bool> done{false};
  EXPECT_TRUE(submissionBlocks(pool, &gate, &submitter, &done));
  gate.release();
  submitter.join();
  WPOOL_waitIdle(pool);
  EXPECT_EQ(gate.ran.load(), 2);
  WPOOL_free(pool);
}

TEST(Pool, FreeRunsQueuedJobs) {
  std::atomic<int> count{0};
  WorkerPool *pool = WPOOL_create(2, 64);
  ASSERT_NE(pool, nullptr);
  for (int i = 0; i < 50; i++) WPOOL_submit(pool, countJob, &count);
  WPOOL_free(pool);
  EXPECT_EQ(count.load(), 50);
}

// Submitters blocked on a full ring and threads waiting for idleness share
// one condition; all of them must be woken, or some would sleep forever.
TEST(Pool, SubmittersAndIdleWaitersAllProgress) {
  std::atomic<int> count{0};
  WorkerPool *pool = WPOOL_create(1, 1);
  ASSERT_NE(pool, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; i++) WPOOL_submit(pool, countJob, &count);
    });
  for (int t = 0; t < 2; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; i++) WPOOL_waitIdle(pool);
    });
  for (std::thread &th : threads) th.join();
  WPOOL_waitIdle(pool);
  EXPECT_EQ(count.load(), 6000);
  WPOOL_free(pool);
}

TEST(Threads, StartAndJoin) {
  std::atomic<int> count{0};
  ThreadHandle h;
  EXPECT_EQ(THREAD_join(&h), 0);  // nothing started
  ASSERT_EQ(THREAD_start(&h, countJob, &count), 0);
  EXPECT_EQ(THREAD_join(&h), 0);
  EXPECT_EQ(count.load(), 1);
}

TEST(Clock, SpansGrow) {
  TIME_t start = TIME_now();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  uint64_t micro = TIME_spanMicro(start);
  EXPECT_GE(micro, 2000u);
  EXPECT_GE(TIME_spanNano(start), micro * 1000);
}

}  // namespace
