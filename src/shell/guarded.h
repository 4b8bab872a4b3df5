#pragma once

// A value behind a mutex that remembers when a holder failed (threw) while holding it. Later holders can
// then tell that the value may be half-changed and leave it alone.

#include <exception>
#include <mutex>

namespace quorix_lib {

template <class T> class Guarded {
  public:
    class Lock {
      public:
        explicit Lock(Guarded& owner) : owner_(owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
        ~Lock() {
            if (std::uncaught_exceptions() > exceptions_) owner_.poisoned_ = true;
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        bool poisoned() const { return owner_.poisoned_; }
        T& operator*() { return owner_.value_; }
        T* operator->() { return &owner_.value_; }

      private:
        Guarded& owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    Lock lock() { return Lock(*this); }

    // For tests of what happens after a failed holder.
    void poison_for_test() {
        std::lock_guard l(mutex_);
        poisoned_ = true;
    }

  private:
    std::mutex mutex_;
    bool poisoned_ = false;
    T value_{};
};

} // namespace quorix_lib
