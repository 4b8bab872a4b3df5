// The close handshake: a close the user asks for goes to the page first, which may let it through, hold it
// while it asks the user, or release it; a page that does not answer, or has died, does not keep the window.

#include <chrono>
#include <cstdio>

#include "framework/app_core.h"
#include "framework/shell_window.h"

namespace quorix_lib::framework {

namespace {

constexpr const char* kCloseRequestedEvent = "quorix://close-requested";
// How long a page has to take a close request before the window closes without it. Once taken, the page
// may hold the request while it asks the user (see hold_close): then it is the page's answering that
// keeps the window, not a clock.
constexpr guint kCloseAckTimeoutMs = 3000;

} // namespace

bool GtkShell::begin_close(Window& w) {
    // A page that does not listen for the request cannot answer it.
    if (!app_.core()->events().has_listener(w.label, kCloseRequestedEvent)) return true;
    return page_event(w, PageEvent::CloseAsked);
}

void GtkShell::apply_close(Window& w, const PageTransition& t) {
    const auto& e = t.effects;
    if (!t.close_log.empty()) std::fprintf(stderr, "The page of window %s %s\n", w.label.c_str(), t.close_log.c_str());
    if (e.cancel_close_watchdog && w.close_watchdog) {
        g_source_remove(w.close_watchdog);
        w.close_watchdog = 0;
    }
    if (e.stop_hold_probe && w.hold_probe) {
        g_source_remove(w.hold_probe);
        w.hold_probe = 0;
    }
    if (e.start_hold_probe) {
        // The record may be gone once a tick has destroyed the window; the tick has let go of the source then.
        w.hold_probe = g_timeout_add(
            hold_probe_ms_,
            +[](gpointer data) -> gboolean {
                auto* win = static_cast<Window*>(data);
                auto tick = win->life->on(PageEvent::HoldProbeDue, std::chrono::steady_clock::now());
                if (!tick.answer) win->hold_probe = 0;
                win->shell->apply(*win, tick);
                return tick.answer ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            },
            &w);
    }
    if (e.send_hold_probe) send_hold_probe(w);
    auto self = shared_from_this();
    // Not from inside the view's own signal.
    if (e.post_destroy) post_to_main([self, label = w.label] { self->destroy(label); });
    // Each of the last three may end the window's record: nothing of it is touched after them.
    if (e.send_close_request) {
        std::string label = w.label;
        w.close_watchdog = g_timeout_add(
            kCloseAckTimeoutMs,
            +[](gpointer data) -> gboolean {
                auto* win = static_cast<Window*>(data);
                win->close_watchdog = 0;
                win->shell->page_event(*win, PageEvent::CloseTimedOut);
                return G_SOURCE_REMOVE;
            },
            &w);
        app_.core()->events().emit_to_with_ack(label, kCloseRequestedEvent, nullptr, [self, label](bool delivered) {
            if (Window* win = self->find(label))
                self->page_event(*win, delivered ? PageEvent::CloseTaken : PageEvent::CloseNotTaken);
        });
    } else if (e.ask_again) {
        if (begin_close(w)) destroy(w.label);
    } else if (e.destroy) {
        gtk_widget_destroy(GTK_WIDGET(w.window));
    }
}

void GtkShell::request_close(const std::string& label) {
    auto self = shared_from_this();
    with_window(label, [self](Window& w) {
        if (self->begin_close(w)) self->destroy(w.label);
    });
}

void GtkShell::destroy(const std::string& label) {
    with_window(label, [this](Window& w) { page_event(w, PageEvent::Destroy); });
}

bool GtkShell::hold_close(const std::string& label) {
    Window* w = find(label);
    return w && page_event(*w, PageEvent::HoldAsked);
}

void GtkShell::release_close(const std::string& label) {
    with_window(label, [this](Window& w) { page_event(w, PageEvent::Released); });
}

void GtkShell::set_close_hold_timing(guint probe_ms, guint silent_limit_ms) {
    hold_probe_ms_ = probe_ms;
    hold_silent_limit_ms_ = silent_limit_ms;
    for (auto& [label, w] : windows_) w->life->set_hold_silent_limit(std::chrono::milliseconds(silent_limit_ms));
}

void GtkShell::send_hold_probe(Window& w) {
    // Any script answers only when the page's event loop is free: an answer is a sign of life.
    auto* probe = new std::pair<std::shared_ptr<GtkShell>, std::string>(shared_from_this(), w.label);
    webkit_web_view_call_async_javascript_function(
        w.view, "return true;", -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::pair<std::shared_ptr<GtkShell>, std::string>> probe(
                static_cast<std::pair<std::shared_ptr<GtkShell>, std::string>*>(data));
            bool answered = static_cast<bool>(finish_script(source, result));
            if (Window* win = probe->first->find(probe->second))
                probe->first->page_event(*win,
                                         answered ? PageEvent::HoldProbeAnswered : PageEvent::HoldProbeUnanswered);
        },
        probe);
}

} // namespace quorix_lib::framework
