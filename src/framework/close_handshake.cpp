// The close handshake: a close the user asks for goes to the page first, which may let it through, hold it
// while it asks the user, or release it; a page that does not answer, or has died, does not keep the window.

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
    if (w.destroying) return true;
    auto& events = app_.core()->events();
    if (w.web_process_dead || !events.has_listener(w.label, kCloseRequestedEvent)) return true;
    if (w.close_in_flight) {
        // The page may ask to close again before its answer to the first request has come back (it handles
        // the request and closes at once): that request is taken up as soon as the answer is in.
        w.close_again = true;
        return false;
    }
    w.close_in_flight = true;
    w.close_pending = true;
    std::string label = w.label;
    auto self = shared_from_this();
    // A page that does not take the request in time (hung, or gone) must not keep the window open.
    w.close_watchdog = g_timeout_add(kCloseAckTimeoutMs, +[](gpointer data) -> gboolean {
        auto* win = static_cast<Window*>(data);
        win->close_watchdog = 0;
        if (win->close_in_flight) win->shell->destroy(win->label);
        return G_SOURCE_REMOVE;
    }, &w);
    events.emit_to_with_ack(label, kCloseRequestedEvent, nullptr, [self, label](bool delivered) {
        Window* win = self->find(label);
        if (!win) return;
        if (win->close_watchdog) {
            g_source_remove(win->close_watchdog);
            win->close_watchdog = 0;
        }
        win->close_in_flight = false;
        if (!delivered) {
            self->destroy(label);
        } else if (win->close_again) {
            win->close_again = false;
            if (self->begin_close(*win)) self->destroy(label);
        }
    });
    return false;
}

void GtkShell::request_close(const std::string& label) {
    auto self = shared_from_this();
    with_window(label, [self](Window& w) {
        if (self->begin_close(w)) self->destroy(w.label);
    });
}

void GtkShell::destroy(const std::string& label) {
    with_window(label, [](Window& w) {
        w.destroying = true;
        gtk_widget_destroy(GTK_WIDGET(w.window));
    });
}

bool GtkShell::hold_close(const std::string& label) {
    Window* w = find(label);
    if (!w || !w->close_pending) return false;
    if (w->close_held) return true;
    if (w->web_process_dead) {
        destroy(w->label);
        return true;
    }
    w->close_held = true;
    w->probe_pending = false;
    w->last_answer_us = g_get_monotonic_time();
    // The record may be gone once probe_held has answered no; it has let go of the source itself then.
    w->hold_probe = g_timeout_add(hold_probe_ms_, +[](gpointer data) -> gboolean {
        auto* win = static_cast<Window*>(data);
        return win->shell->probe_held(*win) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }, w);
    return true;
}

void GtkShell::release_close(const std::string& label) {
    with_window(label, [this](Window& w) {
        end_hold(w);
        w.close_pending = false;
    });
}

void GtkShell::end_hold(Window& w) {
    w.close_held = false;
    w.probe_pending = false;
    if (w.hold_probe) g_source_remove(w.hold_probe);
    w.hold_probe = 0;
}

bool GtkShell::probe_held(Window& w) {
    if (!w.close_held || w.destroying) {
        w.hold_probe = 0;
        return false;
    }
    gint64 silent_ms = (g_get_monotonic_time() - w.last_answer_us) / 1000;
    if (w.web_process_dead || silent_ms > static_cast<gint64>(hold_silent_limit_ms_)) {
        // A page that no longer answers cannot show the question it holds the close for.
        std::fprintf(stderr, "The page of window %s stopped answering while it asked to close; closing it\n",
                     w.label.c_str());
        w.close_held = false;
        w.hold_probe = 0;
        destroy(w.label);
        return false;
    }
    if (w.probe_pending) return true;
    w.probe_pending = true;
    // Any script answers only when the page's event loop is free: an answer is a sign of life.
    auto* probe = new std::pair<std::shared_ptr<GtkShell>, std::string>(shared_from_this(), w.label);
    webkit_web_view_call_async_javascript_function(
        w.view, "return true;", -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::pair<std::shared_ptr<GtkShell>, std::string>> probe(
                static_cast<std::pair<std::shared_ptr<GtkShell>, std::string>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            bool answered = value != nullptr;
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            Window* win = probe->first->find(probe->second);
            if (!win || !win->close_held) return;
            win->probe_pending = false;
            if (answered) win->last_answer_us = g_get_monotonic_time();
        },
        probe);
    return true;
}
} // namespace quorix_lib::framework
