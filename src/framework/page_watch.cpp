// Loading a window's page and watching it: the load gate that asks for one page of the web context at a
// time, and the GTK side of the page's recovery, which carries out what the state machine answers.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "framework/app_core.h"
#include "framework/shell_window.h"

namespace quorix_lib::framework {

namespace {

PageFault termination_fault(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return PageFault::Crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return PageFault::MemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return PageFault::None;
    default: return PageFault::Killed;
    }
}

// Whether a child of this process has ended and not yet been reaped. A web process is started anew only
// once the one that died is gone: WebKit's process launcher ends the whole program when a process it is
// starting dies within moments, and a restart beside a dying one is where that is met. Seen with
// WebKitGTK 2.50.6 (Debian 12); we know of no upstream report. The wait can go once a release lets a
// launch fail without ending the program: check by restarting at once (retry_when_gone loading without
// looking) and running the end-to-end test that kills the web processes right after each restart; the
// program must stay up.
bool has_exiting_child() {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream children(task.path() / "children");
        long pid = 0;
        while (children >> pid) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            auto close = text.rfind(')');
            if (close != std::string::npos && close + 2 < text.size()) {
                char state = text[close + 2];
                if (state == 'Z' || state == 'X') return true;
            }
        }
    }
    return false;
}

// How long a process the shell ended may take to be reported gone before the page is loaded anyway.
constexpr guint kEndGraceMs = 3000;
// How often the retry looks again whether the dead process is gone, and for how long at most.
constexpr guint kGonePollMs = 50;
constexpr int kGonePolls = 100;

} // namespace

void GtkShell::page_ready(const std::string& label) {
    auto self = shared_from_this();
    with_window(label, [self](Window& w) { self->page_event(w, PageEvent::ReportedReady); });
}

void GtkShell::load_page(Window& w) {
    request_load(w);
    // Watched from the request on: a web process that never comes up never reports the load started.
    page_event(w, PageEvent::LoadStarted);
}

namespace {

// How long a page between its request and its end keeps the others waiting: one that never ends (a web
// process that does not come up) must not keep another window's page from loading.
constexpr guint kLoadGateMs = 10000;

} // namespace

// The engine fault the gate keeps from the user, and when the gate can go: Window::on_is_loading.
void GtkShell::request_load(Window& w) {
    if (!load_gate_.empty() && load_gate_ != w.label && find(load_gate_)) {
        if (!w.load_queued) queued_loads_.push_back(w.label);
        w.load_queued = true;
        // Another window's slow load is no fault of this page: its time starts when it is asked for.
        if (w.ready_deadline) {
            g_source_remove(w.ready_deadline);
            w.ready_deadline = 0;
            w.deadline_waits = true;
        }
        return;
    }
    load_gate_ = w.label;
    if (load_gate_timer_) g_source_remove(load_gate_timer_);
    load_gate_timer_ = g_timeout_add(
        kLoadGateMs,
        +[](gpointer data) -> gboolean {
            auto* self = static_cast<GtkShell*>(data);
            self->load_gate_timer_ = 0;
            self->release_load_gate(self->load_gate_);
            return G_SOURCE_REMOVE;
        },
        this);
    w.load_queued = false;
    w.load_finished = false;
    if (w.deadline_waits) {
        w.deadline_waits = false;
        arm_ready_deadline(w);
    }
    webkit_web_view_load_uri(w.view, w.page_url.c_str());
}

void GtkShell::release_load_gate(const std::string& label) {
    if (label.empty() || label != load_gate_) return;
    load_gate_.clear();
    if (load_gate_timer_) g_source_remove(load_gate_timer_);
    load_gate_timer_ = 0;
    while (!queued_loads_.empty()) {
        Window* next = find(queued_loads_.front());
        queued_loads_.pop_front();
        if (next && next->load_queued) return request_load(*next);
    }
}

bool GtkShell::page_event(Window& w, PageEvent event, PageFault fault) {
    auto step = w.life->on(event, std::chrono::steady_clock::now(), fault);
    apply(w, step);
    return step.answer;
}

void GtkShell::apply(Window& w, const PageTransition& t) {
    if (!t.log.empty())
        std::fprintf(stderr, "The page of window %s: %s (%s -> %s)\n", w.label.c_str(), t.log.c_str(),
                     to_string(t.from), to_string(t.to));
    const auto& e = t.effects;
    if ((e.cancel_deadline || e.arm_ready_deadline) && w.ready_deadline) {
        g_source_remove(w.ready_deadline);
        w.ready_deadline = 0;
    }
    if (e.cancel_deadline || e.arm_ready_deadline) w.deadline_waits = false;
    if (e.arm_ready_deadline) {
        w.deadline_extensions = 0;
        arm_ready_deadline(w);
    }
    if (e.show_restarting) gtk_widget_show(w.restarting_word);
    if (e.hide_restarting) gtk_widget_hide(w.restarting_word);
    if (e.end_process) {
        webkit_web_view_terminate_web_process(w.view);
        // A process that never came up may never be reported ended: the page is loaded anyway after a while.
        if (w.end_timer) g_source_remove(w.end_timer);
        w.end_timer = g_timeout_add(
            kEndGraceMs,
            +[](gpointer data) -> gboolean {
                auto* win = static_cast<Window*>(data);
                win->end_timer = 0;
                if (win->life->state() == PageState::Ending) {
                    std::fprintf(stderr, "The page of window %s: its web process was not reported ended; going on\n",
                                 win->label.c_str());
                    win->shell->page_event(*win, PageEvent::ProcessEnded);
                }
                return G_SOURCE_REMOVE;
            },
            &w);
    }
    if (e.schedule_retry) retry_when_gone(w.label, static_cast<guint>(e.retry_delay.count()));
    if (e.load) request_load(w);
    if (e.tell_restarted) show_restarted_message(w);
    if (e.tell_gave_up) show_gave_up_message(w);
    if (e.cancel_end_wait && w.end_timer) {
        g_source_remove(w.end_timer);
        w.end_timer = 0;
    }
    if (e.post_process_ended) {
        // Not from inside the view's own signal: a load started there would meet the process being torn down.
        post_to_main([self = shared_from_this(), label = w.label, fault = e.process_fault] {
            if (Window* win = self->find(label)) self->page_event(*win, PageEvent::ProcessEnded, fault);
        });
    }
    apply_close(w, t);
}

void GtkShell::set_page_policy(const PagePolicy& policy) {
    page_policy_ = policy;
    for (auto& [label, w] : windows_) w->life->set_policy(policy);
}

void GtkShell::arm_ready_deadline(Window& w) {
    if (w.load_queued) {
        w.deadline_waits = true;
        return;
    }
    auto ms = static_cast<guint>(w.life->policy().ready_deadline.count());
    w.ready_deadline = g_timeout_add(
        ms,
        +[](gpointer data) -> gboolean {
            auto* win = static_cast<Window*>(data);
            win->ready_deadline = 0;
            win->shell->probe_slow_page(*win);
            return G_SOURCE_REMOVE;
        },
        &w);
}

namespace {

struct SlowProbe {
    std::weak_ptr<GtkShell> shell;
    std::string label;
    bool settled = false;
};

} // namespace

void GtkShell::probe_slow_page(Window& w) {
    // Our own page, its scripts still running: it answers. A hung process or a page that never came does not
    // (or answers from another document).
    auto probe = std::make_shared<SlowProbe>(SlowProbe{shared_from_this(), w.label});
    auto settle = [](const std::shared_ptr<SlowProbe>& p, bool at_work) {
        if (p->settled) return;
        p->settled = true;
        auto shell = p->shell.lock();
        Window* win = shell ? shell->find(p->label) : nullptr;
        if (!win || win->life->state() != PageState::Loading) return;
        if (at_work && ++win->deadline_extensions <= win->life->policy().extensions_at_work) {
            std::fprintf(stderr, "The page of window %s has not reported ready but is at work; it gets more time\n",
                         p->label.c_str());
            shell->arm_ready_deadline(*win);
            return;
        }
        shell->page_event(*win, PageEvent::ReadyDeadline);
    };
    auto* timer_ref = new std::shared_ptr<SlowProbe>(probe);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(w.life->policy().at_work_answer.count()),
        +[](gpointer data) -> gboolean {
            auto& p = *static_cast<std::shared_ptr<SlowProbe>*>(data);
            if (!p->settled) {
                p->settled = true;
                auto shell = p->shell.lock();
                Window* win = shell ? shell->find(p->label) : nullptr;
                if (win && win->life->state() == PageState::Loading) shell->page_event(*win, PageEvent::ReadyDeadline);
            }
            return G_SOURCE_REMOVE;
        },
        timer_ref, +[](gpointer data) { delete static_cast<std::shared_ptr<SlowProbe>*>(data); });
    auto* call_ref = new std::pair<std::shared_ptr<SlowProbe>, decltype(settle)>(probe, settle);
    webkit_web_view_call_async_javascript_function(
        w.view, "return window.location.origin === 'app://localhost' && !!window.__QUORIX_WINDOW__;", -1, nullptr,
        nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::pair<std::shared_ptr<SlowProbe>, decltype(settle)>> ref(
                static_cast<std::pair<std::shared_ptr<SlowProbe>, decltype(settle)>*>(data));
            ref->second(ref->first, is_true(finish_script(source, result)));
        },
        call_ref);
}

void GtkShell::retry_when_gone(const std::string& label, guint delay_ms) {
    Window* w = find(label);
    if (!w) return;
    if (w->retry_timer) g_source_remove(w->retry_timer);
    struct Wait {
        std::weak_ptr<GtkShell> shell;
        std::string label;
        int polls = 0;
    };
    // One tick for the wait and for the polls after it: the first comes after the delay; while the dead
    // process is still there it looks again every kGonePollMs, up to kGonePolls times.
    static GSourceFunc tick = +[](gpointer data) -> gboolean {
        auto* wait = static_cast<Wait*>(data);
        auto shell = wait->shell.lock();
        Window* win = shell ? shell->find(wait->label) : nullptr;
        if (!win) return G_SOURCE_REMOVE;
        if (has_exiting_child() && ++wait->polls < kGonePolls) {
            if (wait->polls > 1) return G_SOURCE_CONTINUE;
            win->retry_timer = g_timeout_add_full(
                G_PRIORITY_DEFAULT, kGonePollMs, tick, new Wait(*wait),
                +[](gpointer d) { delete static_cast<Wait*>(d); });
            return G_SOURCE_REMOVE;
        }
        win->retry_timer = 0;
        shell->page_event(*win, PageEvent::RetryDue);
        return G_SOURCE_REMOVE;
    };
    w->retry_timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, delay_ms, tick, new Wait{shared_from_this(), label},
        +[](gpointer d) { delete static_cast<Wait*>(d); });
}

void GtkShell::page_died(Window& w, WebKitWebProcessTerminationReason reason) {
    w.load_finished = true;
    release_load_gate(w.label);
    app_.core()->events().forget_window(w.label);
    page_event(w, PageEvent::ProcessTerminated, termination_fault(reason));
}

namespace {

// One message at a time over a window; the window keeps it until the user answers or the window goes.
GtkWidget* window_message(GtkWindow* parent, const std::string& title, const char* headline, const std::string& text) {
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", headline);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    return dialog;
}

constexpr gint kTryAgain = 1;

} // namespace

void GtkShell::show_restarted_message(Window& w) {
    if (w.death_message) return;
    // Without a word the user would not know that the changes on screen a moment ago are gone.
    GtkWidget* dialog =
        window_message(w.window, product_name_, "The editor stopped",
                       std::string("The editor stopped working and has been started again (") +
                           fault_cause(w.life->last_fault()) + "). Changes that were not saved could not be kept.");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    w.death_message = dialog;
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkDialog* d, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(d)); }), nullptr);
    g_signal_connect(
        dialog, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<Window*>(data)->death_message = nullptr; }), &w);
    gtk_widget_show(dialog);
}

void GtkShell::show_gave_up_message(Window& w) {
    if (w.death_message) gtk_widget_destroy(w.death_message);
    GtkWidget* dialog = window_message(
        w.window, product_name_, "The editor cannot run",
        "The editor failed " + std::to_string(w.life->recent_failures()) + " times in a short time (" +
            fault_cause(w.life->last_fault()) +
            "), so it is not started again. Changes that were not saved could not be kept. Try again, or close the "
            "window and start the program again.");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Close", GTK_RESPONSE_CLOSE);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Try Again", kTryAgain);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kTryAgain);
    w.death_message = dialog;
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         gtk_widget_destroy(GTK_WIDGET(d));
                         if (response == kTryAgain) win->shell->page_event(*win, PageEvent::RetryRequested);
                     }),
                     &w);
    g_signal_connect(
        dialog, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<Window*>(data)->death_message = nullptr; }), &w);
    gtk_widget_show(dialog);
}
} // namespace quorix_lib::framework
