#pragma once

// What every command and task can reach through its AppHandle. Free of GTK: the windowing layer plugs in
// its window service and its main-loop poster, tests plug in fakes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/event_bus.h"
#include "framework/fs_scope.h"
#include "framework/runtime.h"
#include "framework/state.h"
#include "framework/window_service.h"

namespace quorix_lib::framework {

class AppCore {
  public:
    using PostMain = std::function<void(std::function<void()>)>;

    AppCore(std::shared_ptr<WindowService> windows, PostMain post_main)
        : windows_(std::move(windows)), post_main_(std::move(post_main)) {}

    StateStore& state() { return state_; }
    WindowService& windows() { return *windows_; }
    EventBus& events() { return events_; }
    FsScope& fs_scope() { return fs_scope_; }

    // The runtime starts on first use.
    Runtime& runtime() {
        std::call_once(runtime_once_, [this] { runtime_ = std::make_unique<Runtime>(); });
        return *runtime_;
    }

    // Runs the function on the main loop (later, never inline).
    void post_main(std::function<void()> fn) { post_main_(std::move(fn)); }

    // Ends the event loop; the process then exits with status 0.
    void set_quit(std::function<void()> quit) { quit_ = std::move(quit); }
    void quit() {
        if (quit_) quit_();
    }

    // Told, on the main thread, each time a window is gone.
    void on_window_destroyed(std::function<void(const std::string&)> listener) {
        destroyed_listeners_.push_back(std::move(listener));
    }
    void notify_window_destroyed(const std::string& label) {
        for (auto& l : destroyed_listeners_) l(label);
    }

    // Told, on the main thread, when the shell shows a hidden window by itself, so that the message it puts
    // over the window is seen (a page that failed before its window was shown).
    void on_window_brought_up(std::function<void(const std::string&)> listener) {
        brought_up_listeners_.push_back(std::move(listener));
    }
    void notify_window_brought_up(const std::string& label) {
        for (auto& l : brought_up_listeners_) l(label);
    }

  private:
    StateStore state_;
    std::shared_ptr<WindowService> windows_;
    PostMain post_main_;
    EventBus events_;
    FsScope fs_scope_;
    std::once_flag runtime_once_;
    std::unique_ptr<Runtime> runtime_;
    std::function<void()> quit_;
    std::vector<std::function<void(const std::string&)>> destroyed_listeners_;
    std::vector<std::function<void(const std::string&)>> brought_up_listeners_;
};

} // namespace quorix_lib::framework
