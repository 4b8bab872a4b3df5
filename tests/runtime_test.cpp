#include "framework/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Set by its destructor, a little after the task that owns it has run.
struct Probe {
    explicit Probe(std::atomic<bool>& flag) : released(flag) {}
    std::atomic<bool>& released;
    ~Probe() {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        released = true;
    }
};

TEST(Runtime, WhatATaskHoldsIsReleasedBeforeDrainReturns) {
    quorix_lib::framework::Runtime runtime(2, 1);
    for (int i = 0; i < 20; ++i) {
        std::atomic<bool> released{false};
        auto probe = std::make_shared<Probe>(released);
        if (i % 2 == 0)
            runtime.spawn([probe] {});
        else
            runtime.spawn_after(std::chrono::milliseconds(0), [probe] {});
        probe.reset();
        runtime.drain();
        EXPECT_TRUE(released) << "round " << i;
    }
}

} // namespace

namespace {

// Tasks given in order run in that order and never two at once, whatever they take and however they end; a
// failing one does not hold the rest up.
TEST(Runtime, TasksInOrderRunOneAtATimeInTheirOrder) {
    quorix_lib::framework::Runtime runtime(4, 3);
    std::mutex mutex;
    std::vector<int> ran;
    std::atomic<int> running{0};
    std::atomic<int> overlapped{0};
    for (int i = 0; i < 200; ++i) {
        runtime.spawn_in_order([&, i] {
            if (running.fetch_add(1) != 0) ++overlapped;
            // Some take long enough that a task given later would overtake them on another worker.
            if (i % 17 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
            {
                std::lock_guard lock(mutex);
                ran.push_back(i);
            }
            running.fetch_sub(1);
            if (i % 50 == 7) throw std::runtime_error("a failing task");
        });
        // Other work on the same pools meanwhile.
        if (i % 20 == 0) runtime.spawn_blocking([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    }
    runtime.drain();
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i) expected[i] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(overlapped, 0);
    // The chain picks up again after it ran dry.
    runtime.spawn_in_order([&] { ran.push_back(200); });
    runtime.drain();
    EXPECT_EQ(ran.back(), 200);
}

} // namespace
