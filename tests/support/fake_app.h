/*
 * Gives tests an application core without a screen and lets them see what it did. FakeApp builds
 * the core on two fakes: window calls change simple records and are logged in order, and functions
 * meant for the main thread wait in a queue until the test calls run_pending(). Background work
 * still runs on the core's real runtime, so a test drains that as well, and the fakes lock their
 * data. Apart from this, recording_reply() makes a reply whose outcome lands in an Answer the test
 * keeps.
 */
#pragma once

// A headless application core for tests: windows are records, the "main loop" is a queue the test drains.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/app_core.h"
#include "framework/reply.h"

namespace quorix_test {

// A call on an unknown label is still logged but changes no record, so tests can also spot calls
// made for windows that are gone.
class FakeWindows : public quorix_lib::framework::WindowService {
  public:
    struct State {
        bool visible = false;
        bool maximized = false;
        bool minimized = false;
        bool focused = false;
    };

    // Not logged, so setting up windows leaves the call list empty. Adding a label that exists
    // changes just its visibility.
    void add(const std::string& label, bool visible) {
        std::lock_guard l(mutex);
        windows[label].visible = visible;
    }

    bool exists(const std::string& label) override {
        return with(label, [](State&) {});
    }
    void show(const std::string& label) override {
        op("show", label, [](State& s) { s.visible = true; });
    }
    void hide(const std::string& label) override {
        op("hide", label, [](State& s) { s.visible = false; });
    }
    void focus(const std::string& label) override {
        op("focus", label, [](State& s) { s.focused = true; });
    }
    // The record goes at once, with no page to object; closing and destroying differ here in the
    // logged word alone.
    void request_close(const std::string& label) override { remove("close", label); }
    void destroy(const std::string& label) override { remove("destroy", label); }
    void minimize(const std::string& label) override {
        op("minimize", label, [](State& s) { s.minimized = true; });
    }
    void maximize(const std::string& label) override {
        op("maximize", label, [](State& s) { s.maximized = true; });
    }
    void unmaximize(const std::string& label) override {
        op("unmaximize", label, [](State& s) { s.maximized = false; });
    }
    void toggle_maximize(const std::string& label) override {
        op("toggle_maximize", label, [](State& s) { s.maximized = !s.maximized; });
    }
    // The flags become part of the logged text: "main" with both set gives "holds main unsaved
    // at-work". That text also serves as the label looked up, which does no harm because the
    // function passed changes nothing.
    void set_page_holds(const std::string& label, bool unsaved, bool at_work) override {
        op("holds", label + (unsaved ? " unsaved" : "") + (at_work ? " at-work" : ""), [](State&) {});
    }
    void set_recovery_copy_kept(const std::string& label, bool kept) override {
        std::lock_guard l(mutex);
        calls.push_back(std::string(kept ? "recovery copy kept " : "no recovery copy ") + label);
    }
    bool is_maximized(const std::string& label) override {
        std::lock_guard l(mutex);
        auto it = windows.find(label);
        return it != windows.end() && it->second.maximized;
    }
    bool is_visible(const std::string& label) override {
        std::lock_guard l(mutex);
        auto it = windows.find(label);
        return it != windows.end() && it->second.visible;
    }

    std::vector<std::string> calls_copy() {
        std::lock_guard l(mutex);
        return calls;
    }

    std::mutex mutex;
    std::map<std::string, State> windows;
    std::vector<std::string> calls;

  private:
    // f runs with the mutex held and the mutex is not recursive, so f must not call back into this
    // class.
    template <class F> bool with(const std::string& label, F f) {
        std::lock_guard l(mutex);
        auto it = windows.find(label);
        if (it == windows.end()) return false;
        f(it->second);
        return true;
    }
    // Logs before looking the window up, so the entry is there whether or not the label exists.
    template <class F> void op(const char* name, const std::string& label, F f) {
        std::lock_guard l(mutex);
        calls.push_back(std::string(name) + " " + label);
        auto it = windows.find(label);
        if (it != windows.end()) f(it->second);
    }
    void remove(const char* name, const std::string& label) {
        std::lock_guard l(mutex);
        calls.push_back(std::string(name) + " " + label);
        windows.erase(label);
    }
};

// The main loop of a test: posted functions wait here until the test runs them.
class FakeMainLoop {
  public:
    void post(std::function<void()> fn) {
        std::lock_guard l(mutex_);
        queue_.push_back(std::move(fn));
    }
    // Runs what is queued, including what running it queues.
    int run_pending() {
        int ran = 0;
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard l(mutex_);
                if (queue_.empty()) return ran;
                fn = std::move(queue_.front());
                queue_.pop_front();
            }
            // Called with the lock released, because the function may post again and would
            // otherwise deadlock. If it posts one more, that one runs too and the result is 2; a
            // function that keeps reposting itself would keep this loop going.
            fn();
            ++ran;
        }
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

struct FakeApp {
    FakeApp() {
        windows = std::make_shared<FakeWindows>();
        loop = std::make_shared<FakeMainLoop>();
        // The callback holds its own pointer to the queue instead of the FakeApp, so posting stays
        // valid for as long as the core keeps the callback.
        auto l = loop;
        core =
            std::make_shared<quorix_lib::framework::AppCore>(windows, [l](std::function<void()> fn) { l->post(fn); });
        handle = quorix_lib::framework::AppHandle(core);
    }
    // Runs before the members are destroyed, so tasks still on the runtime finish while windows,
    // loop and core exist. Functions left in the main-loop queue are not run.
    ~FakeApp() { core->runtime().drain(); }

    std::shared_ptr<FakeWindows> windows;
    std::shared_ptr<FakeMainLoop> loop;
    std::shared_ptr<quorix_lib::framework::AppCore> core;
    quorix_lib::framework::AppHandle handle;
};

// Records the one answer of a message.
struct Answer {
    bool answered = false;
    bool ok = false;
    std::string text; // JSON on success, the error text on failure
    // A second answer overwrites the text but raises this to 2, so a test can tell that a message
    // was answered twice.
    int count = 0;
};

class RecordingSink : public quorix_lib::framework::ReplySink {
  public:
    explicit RecordingSink(std::shared_ptr<Answer> answer) : answer_(std::move(answer)) {}
    void resolve(std::string json) override { set(true, std::move(json)); }
    void reject(std::string error) override { set(false, std::move(error)); }

  private:
    void set(bool ok, std::string text) {
        std::lock_guard l(mutex());
        answer_->answered = true;
        answer_->ok = ok;
        answer_->text = std::move(text);
        ++answer_->count;
    }
    // One mutex for all sinks, so two that share an Answer cannot write it at the same time.
    // Reading an Answer takes no lock, so the test must first let the work finish.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::shared_ptr<Answer> answer_;
};

inline quorix_lib::framework::Reply recording_reply(std::shared_ptr<Answer> answer) {
    return quorix_lib::framework::Reply(std::make_unique<RecordingSink>(std::move(answer)));
}

} // namespace quorix_test
