#include "framework/runtime.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace quorix_lib::framework {

Runtime::Runtime(unsigned workers, unsigned blocking_workers) {
    if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    start(workers_, workers, "quorix-worker");
    start(blocking_, std::max(1u, blocking_workers), "quorix-blocking");
    timer_thread_ = std::jthread([this] { run_timers(); });
}

Runtime::~Runtime() {
    {
        std::lock_guard lock(timer_mutex_);
        timers_stopping_ = true;
    }
    timer_wake_.notify_all();
    timer_thread_ = {};
    stop(workers_);
    stop(blocking_);
}

void Runtime::start(Pool& pool, unsigned count, const char* name) {
    for (unsigned i = 0; i < count; ++i) {
        pool.threads.emplace_back([&pool, name] {
            pthread_setname_np(pthread_self(), name);
            run_worker(pool);
        });
    }
}

void Runtime::run_worker(Pool& pool) {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(pool.mutex);
            pool.wake.wait(lock, [&] { return pool.stopping || !pool.queue.empty(); });
            if (pool.queue.empty()) return;
            task = std::move(pool.queue.front());
            pool.queue.pop_front();
            ++pool.busy;
        }
        run_task(task);
        // What the task holds goes before it counts as done: once drain() returns, no task still owns
        // anything, so the last handle on the application is never dropped on one of its own workers (whose
        // runtime would then have to join the thread it runs on).
        task = nullptr;
        {
            std::lock_guard lock(pool.mutex);
            --pool.busy;
        }
        pool.idle.notify_all();
    }
}

void Runtime::run_task(Task& task) {
    try {
        task();
    } catch (const std::exception& e) {
        // A task's failure must not take the worker, or the process, down with it.
        std::fprintf(stderr, "task failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "task failed\n");
    }
}

void Runtime::post(Pool& pool, Task task) {
    {
        std::lock_guard lock(pool.mutex);
        pool.queue.push_back(std::move(task));
    }
    pool.wake.notify_one();
}

void Runtime::stop(Pool& pool) {
    {
        std::lock_guard lock(pool.mutex);
        pool.stopping = true;
    }
    pool.wake.notify_all();
    pool.threads.clear();
}

void Runtime::spawn(Task task) { post(workers_, std::move(task)); }

void Runtime::spawn_blocking(Task task) { post(blocking_, std::move(task)); }

void Runtime::spawn_in_order(Task task) {
    {
        std::lock_guard lock(ordered_mutex_);
        ordered_.push_back(std::move(task));
        if (ordered_running_) return;
        ordered_running_ = true;
    }
    spawn_blocking([this] { run_in_order(); });
}

void Runtime::run_in_order() {
    for (;;) {
        Task task;
        {
            std::lock_guard lock(ordered_mutex_);
            if (ordered_.empty()) {
                ordered_running_ = false;
                return;
            }
            task = std::move(ordered_.front());
            ordered_.pop_front();
        }
        run_task(task);
        task = nullptr;
    }
}

void Runtime::spawn_after(Clock::duration delay, Task task) {
    {
        std::lock_guard lock(timer_mutex_);
        timers_.push(Timer{Clock::now() + std::max(delay, Clock::duration::zero()), timer_seq_++, std::move(task)});
    }
    timer_wake_.notify_all();
}

void Runtime::run_timers() {
    pthread_setname_np(pthread_self(), "quorix-timers");
    std::unique_lock lock(timer_mutex_);
    for (;;) {
        if (timers_stopping_) return;
        if (timers_.empty()) {
            timer_wake_.wait(lock);
            continue;
        }
        auto due = timers_.top().due;
        if (Clock::now() < due) {
            timer_wake_.wait_until(lock, due);
            continue;
        }
        // Handed to the workers before it leaves the heap, so drain() never sees it in neither place.
        spawn(std::move(const_cast<Timer&>(timers_.top()).task));
        timers_.pop();
    }
}

void Runtime::drain() {
    for (;;) {
        {
            std::unique_lock lock(timer_mutex_);
            if (!timers_.empty()) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
        }
        bool quiet = true;
        for (Pool* pool : {&workers_, &blocking_}) {
            std::unique_lock lock(pool->mutex);
            pool->idle.wait(lock, [&] { return pool->queue.empty() && pool->busy == 0; });
        }
        // A task may have started a timer or another task while we waited on the other pool.
        {
            std::lock_guard lock(timer_mutex_);
            quiet = timers_.empty();
        }
        for (Pool* pool : {&workers_, &blocking_}) {
            std::lock_guard lock(pool->mutex);
            quiet = quiet && pool->queue.empty() && pool->busy == 0;
        }
        if (quiet) return;
    }
}

} // namespace quorix_lib::framework
