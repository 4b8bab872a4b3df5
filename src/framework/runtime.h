#pragma once

// The process's one async runtime: a pool of workers for tasks, a pool for blocking work, and timers.
// Tasks are detached: nobody waits for them. Anything touching GTK posts itself back to the main loop.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace quorix_lib::framework {

class Runtime {
  public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    explicit Runtime(unsigned workers = 0, unsigned blocking_workers = 2);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs a task on a worker.
    void spawn(Task task);
    // Runs work that may block for long (file system, child processes, font enumeration).
    void spawn_blocking(Task task);
    // Runs a task on a worker once the delay has passed.
    void spawn_after(Clock::duration delay, Task task);
    // Runs blocking work one task at a time, in the order given: for files that one caller writes and
    // removes in turn, where a later call must never be overtaken by an earlier one still on its way.
    void spawn_in_order(Task task);

    // Waits until every queued and running task has finished (tests and shutdown).
    void drain();

  private:
    struct Pool {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Task> queue;
        unsigned busy = 0;
        bool stopping = false;
        std::vector<std::jthread> threads;
    };
    struct Timer {
        Clock::time_point due;
        unsigned long seq;
        Task task;
        bool operator>(const Timer& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };

    static void start(Pool& pool, unsigned count, const char* name);
    static void run_worker(Pool& pool);
    static void run_task(Task& task);
    static void post(Pool& pool, Task task);
    static void stop(Pool& pool);
    void run_timers();
    void run_in_order();

    Pool workers_;
    Pool blocking_;
    std::mutex timer_mutex_;
    std::condition_variable timer_wake_;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
    unsigned long timer_seq_ = 0;
    bool timers_stopping_ = false;
    std::jthread timer_thread_;
    // The tasks of spawn_in_order waiting their turn; while one runs, a task of the blocking pool works
    // through them, so drain() waits for them with that pool.
    std::mutex ordered_mutex_;
    std::deque<Task> ordered_;
    bool ordered_running_ = false;
};

} // namespace quorix_lib::framework
