#include "framework/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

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
