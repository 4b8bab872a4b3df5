// The close handshake: a close the user asks for goes to the page first, which may let it through, hold it
// while it asks the user, or release it; when the page does not answer, the user is asked whether to close
// anyway, and a page that has died does not keep the window.

#include <chrono>
#include <cstdio>

#include "framework/app_core.h"
#include "framework/shell_window.h"

namespace quorix_lib::framework {

namespace {

constexpr const char* kCloseRequestedEvent = "quorix://close-requested";

} // namespace

bool GtkShell::begin_close(Window& w) {
    // A page that does not listen for the request cannot answer it.
    if (!app_.core()->events().has_listener(w.label, kCloseRequestedEvent)) return true;
    return page_event(w, PageEvent::CloseAsked).answer;
}

void GtkShell::send_close_request(Window& w) {
    // The page has the machine's close_answer to take it; after that the user is asked whether to close
    // anyway. Once taken, the page may hold the request while it asks the user (see hold_close): then it is
    // the page's answering that keeps the window, not a clock.
    auto self = shared_from_this();
    std::string label = w.label;
    app_.core()->events().emit_to_with_ack(label, kCloseRequestedEvent, nullptr, [self, label](bool delivered) {
        if (Window* win = self->find(label))
            self->page_event(*win, delivered ? PageEvent::CloseTaken : PageEvent::CloseNotTaken);
    });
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
    return w && page_event(*w, PageEvent::HoldAsked).answer;
}

void GtkShell::release_close(const std::string& label) {
    with_window(label, [this](Window& w) { page_event(w, PageEvent::Released); });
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
