// The GTK side of a window's page life: feeding the state machine, carrying out what it answers in its
// order, its timers, the load gate that asks for one page of the web context at a time, and the questions
// and notices over the window.

#include <cstdio>

#include "framework/app_core.h"
#include "framework/life_messages.h"
#include "framework/process_stats.h"
#include "framework/shell_window.h"

// Every effect the machine names is carried out here: one added and not handled must not build.
#pragma GCC diagnostic error "-Wswitch"

namespace quorix_lib::framework {

namespace {

PageFault termination_fault(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return PageFault::Crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return PageFault::MemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return PageFault::None;
    }
    return PageFault::Killed;
}

} // namespace

void GtkShell::page_ready(const std::string& label) {
    auto self = shared_from_this();
    with_window(label, [self](Window& w) { self->page_event(w, PageEvent::ReportedReady); });
}

void GtkShell::set_page_holds(const std::string& label, bool unsaved, bool at_work) {
    auto self = shared_from_this();
    with_window(label, [self, unsaved, at_work](Window& w) {
        self->page_event(w, PageEvent::HoldsReported, {.unsaved = unsaved, .at_work = at_work});
    });
}

void GtkShell::set_recovery_copy_kept(const std::string& label, bool kept) {
    auto self = shared_from_this();
    with_window(label, [self, kept](Window& w) { self->page_event(w, PageEvent::CopyReported, {.copy_kept = kept}); });
}

void GtkShell::load_page(Window& w) { page_event(w, PageEvent::LoadWanted); }

void GtkShell::request_load(Window& w) {
    if (load_gate_.request(w.label)) grant_load(w.label);
}

void GtkShell::release_load_gate(const std::string& label) { grant_load(load_gate_.release(label)); }

void GtkShell::grant_load(std::string label) {
    // A page that no longer waits for its turn (its window gone, or its load asked for otherwise) passes
    // the gate on.
    while (!label.empty()) {
        Window* next = find(label);
        if (next && page_event(*next, PageEvent::LoadGranted).has(EffectKind::Load)) break;
        label = load_gate_.release(label);
    }
    if (load_gate_timer_) g_source_remove(load_gate_timer_);
    load_gate_timer_ = 0;
    if (label.empty()) return;
    // A load that never ends (a web process that does not come up) must not keep another window's page from
    // loading.
    load_gate_timer_ = g_timeout_add(
        static_cast<guint>(LoadGate::bound.count()),
        +[](gpointer data) -> gboolean {
            auto* self = static_cast<GtkShell*>(data);
            self->load_gate_timer_ = 0;
            self->release_load_gate(self->load_gate_.holder());
            return G_SOURCE_REMOVE;
        },
        this);
}

PageTransition GtkShell::page_event(Window& w, PageEvent event, const PageInput& input) {
    auto step = w.life->on(event, std::chrono::steady_clock::now(), input);
    apply(w, step);
    return step;
}

void GtkShell::apply(Window& w, const PageTransition& t) {
    if (!t.log.empty())
        std::fprintf(stderr, "The page of window %s: %s (%s -> %s)\n", w.label.c_str(), t.log.c_str(),
                     to_string(t.from), to_string(t.to));
    if (!t.close_log.empty()) std::fprintf(stderr, "The page of window %s %s\n", w.label.c_str(), t.close_log.c_str());
    const std::string label = w.label;
    // An effect may reach the web view, whose signals come back here at once: the record is looked up again
    // before each effect, and none is carried out once it is gone.
    auto still_here = [this, &label, &w] {
        auto it = windows_.find(label);
        return it != windows_.end() && it->second.get() == &w;
    };
    for (const PageEffect& e : t.effects) {
        if (!still_here()) return;
        switch (e.kind) {
        case EffectKind::CancelTimer: cancel_timer(w, e.timer); break;
        case EffectKind::EndProcess: webkit_web_view_terminate_web_process(w.view); break;
        case EffectKind::ReleaseGate: release_load_gate(label); break;
        case EffectKind::RequestLoad: request_load(w); break;
        case EffectKind::Load: webkit_web_view_load_uri(w.view, w.page_url.c_str()); break;
        case EffectKind::ArmTimer: arm_timer(w, e.timer, e.delay); break;
        case EffectKind::ShowWord:
            gtk_label_set_text(GTK_LABEL(w.word), word_text(e.word));
            gtk_widget_show(w.word);
            break;
        case EffectKind::HideWord: gtk_widget_hide(w.word); break;
        case EffectKind::HideQuestion: hide_question(w); break;
        case EffectKind::ShowQuestion: show_question(w, e.question); break;
        case EffectKind::Tell: tell(w, e.notice); break;
        case EffectKind::PostProcessEnded:
            // Not from inside the view's own signal: a load started there would meet the process being torn down.
            post_to_main([self = shared_from_this(), label, fault = e.fault] {
                if (Window* win = self->find(label)) self->page_event(*win, PageEvent::ProcessEnded, {.fault = fault});
            });
            break;
        case EffectKind::SendHoldProbe: send_hold_probe(w); break;
        // Each of the last four may end the window's record: nothing of it is touched after them.
        case EffectKind::SendCloseRequest: send_close_request(w); return;
        case EffectKind::AskAgain:
            if (begin_close(w)) destroy(label);
            return;
        case EffectKind::PostDestroy:
            post_to_main([self = shared_from_this(), label] { self->destroy(label); });
            return;
        case EffectKind::Destroy: gtk_widget_destroy(GTK_WIDGET(w.window)); return;
        }
    }
}

void GtkShell::arm_timer(Window& w, PageTimer which, std::chrono::milliseconds delay) {
    cancel_timer(w, which);
    auto& timer = w.timers[static_cast<int>(which)];
    timer.window = &w;
    timer.which = which;
    timer.source = g_timeout_add(
        static_cast<guint>(delay.count()),
        +[](gpointer data) -> gboolean {
            auto* timer = static_cast<Window::Timer*>(data);
            timer->source = 0;
            timer->window->shell->timer_fired(*timer->window, timer->which);
            return G_SOURCE_REMOVE;
        },
        &timer);
}

void GtkShell::cancel_timer(Window& w, PageTimer which) {
    auto& timer = w.timers[static_cast<int>(which)];
    if (timer.source) g_source_remove(timer.source);
    timer.source = 0;
}

void GtkShell::timer_fired(Window& w, PageTimer which) {
    PageInput input;
    // What the machine needs to know at that moment, read now.
    if (which == PageTimer::StartCheck)
        input.sample = {web_processes_cpu_ms(), webkit_web_view_get_estimated_load_progress(w.view)};
    if (which == PageTimer::Retry) input.dead_process_lingers = has_exiting_child();
    page_event(w, timer_event(which), input);
}

void GtkShell::set_page_policy(const PagePolicy& policy) {
    page_policy_ = policy;
    for (auto& [label, w] : windows_) w->life->set_policy(policy);
}

void GtkShell::page_died(Window& w, WebKitWebProcessTerminationReason reason) {
    app_.core()->events().forget_window(w.label);
    page_event(w, PageEvent::ProcessTerminated, {.fault = termination_fault(reason)});
}

namespace {

// The answers of the questions and notices.
constexpr gint kWait = 1;
constexpr gint kRestart = 2;
constexpr gint kCloseAnyway = 3;
constexpr gint kTryAgain = 4;

GtkWidget* message_dialog(GtkWindow* parent, const std::string& title, GtkMessageType type, bool modal,
                          const LifeMessage& message) {
    GtkWidget* dialog = gtk_message_dialog_new(parent, modal ? GTK_DIALOG_MODAL : GtkDialogFlags(0), type,
                                               GTK_BUTTONS_NONE, "%s", message.headline.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    return dialog;
}

// Forgets the widget a record keeps once it is destroyed, by whatever means.
void forget_on_destroy(GtkWidget* widget, GtkWidget** slot) {
    g_signal_connect(widget, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer data) { *static_cast<GtkWidget**>(data) = nullptr; }), slot);
}

} // namespace

void GtkShell::bring_up(Window& w) {
    if (gtk_widget_get_visible(GTK_WIDGET(w.window))) return;
    gtk_widget_show(GTK_WIDGET(w.window));
    gtk_window_present(w.window);
    app_.core()->notify_window_brought_up(w.label);
}

void GtkShell::show_question(Window& w, PageQuestion question) {
    const LifeMessage message = question_message(question, *w.life);
    if (w.question && w.question_kind == question) {
        // Brought up to date: what becomes of the unsaved changes may have changed meanwhile.
        g_object_set(w.question, "secondary-text", message.text.c_str(), nullptr);
        return;
    }
    hide_question(w);
    // A message over a window that is not shown would be a small window alone on the screen.
    bring_up(w);
    // Not modal: the window stays as it is under the question, and the question goes by itself when the
    // page answers again.
    GtkWidget* dialog = message_dialog(w.window, product_name_, GTK_MESSAGE_WARNING, false, message);
    if (question == PageQuestion::NotResponding) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Restart the Editor", kRestart);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Wait", kWait);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Close Anyway", kCloseAnyway);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Wait", kWait);
    }
    // Waiting loses nothing: it is what Return and Escape choose.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kWait);
    std::fprintf(stderr, "The window %s asks: %s %s\n", w.label.c_str(), message.headline.c_str(),
                 message.text.c_str());
    w.question = dialog;
    w.question_kind = question;
    forget_on_destroy(dialog, &w.question);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         const bool closing = win->question_kind == PageQuestion::CloseAnyway;
                         PageEvent answer = closing ? PageEvent::CloseWaitChosen : PageEvent::WaitChosen;
                         if (response == kRestart) answer = PageEvent::RestartChosen;
                         if (response == kCloseAnyway) answer = PageEvent::CloseAnywayChosen;
                         win->shell->page_event(*win, answer);
                     }),
                     &w);
    gtk_widget_show(dialog);
}

void GtkShell::hide_question(Window& w) {
    if (w.question) gtk_widget_destroy(w.question);
    w.question = nullptr;
    w.question_kind = PageQuestion::None;
}

void GtkShell::tell(Window& w, PageNotice notice) {
    if (w.notice) gtk_widget_destroy(w.notice);
    bring_up(w);
    const LifeMessage message = notice_message(notice, *w.life);
    GtkWidget* dialog = message_dialog(w.window, product_name_, GTK_MESSAGE_ERROR, true, message);
    if (notice == PageNotice::GaveUp) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Close", GTK_RESPONSE_CLOSE);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Try Again", kTryAgain);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), kTryAgain);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    }
    std::fprintf(stderr, "The window %s tells: %s %s\n", w.label.c_str(), message.headline.c_str(),
                 message.text.c_str());
    w.notice = dialog;
    forget_on_destroy(dialog, &w.notice);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         gtk_widget_destroy(GTK_WIDGET(d));
                         if (response == kTryAgain) win->shell->page_event(*win, PageEvent::RetryRequested);
                     }),
                     &w);
    gtk_widget_show(dialog);
}

} // namespace quorix_lib::framework
