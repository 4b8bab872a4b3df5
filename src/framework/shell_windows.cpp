// The windows: making one with its web view and the handlers of their signals, finding them, and what the
// window service asks of them. The main-loop helpers live here too.

#include <cstdio>

#include "framework/app_core.h"
#include "framework/assets.h"
#include "framework/gtk_window_geometry.h"
#include "framework/js_string.h"
#include "framework/shell_window.h"

namespace quorix_lib::framework {

namespace {

constexpr const char* kResizedEvent = "quorix://resize";

gboolean run_closure(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_closure(gpointer data) { delete static_cast<std::function<void()>*>(data); }

bool on_main() { return g_main_context_is_owner(g_main_context_default()); }

} // namespace

void on_main_thread(std::function<void()> fn) {
    if (on_main()) {
        fn();
        return;
    }
    post_to_main(std::move(fn));
}

void post_to_main(std::function<void()> fn) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_closure, new std::function<void()>(std::move(fn)), delete_closure);
}

// A right click shows the program's own menus only: the page opens them on the events it receives, and
// the web engine's menu (Reload, Save Image As, Open Image in New Window ...) never comes up.
gboolean GtkShell::Window::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                           gpointer) {
    return TRUE;
}

// Only our own pages may be shown: a dropped file or link, a followed link or a script must not replace
// the application. That holds for about:blank too, which would take the editor and every command with
// it (WebKitGTK does not say which frame a navigation is for); a sub-frame keeps the about:blank
// document it is made with, which no navigation brings.
gboolean GtkShell::Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    if (is_own_origin(target)) return FALSE;
    webkit_policy_decision_ignore(decision);
    // Said, so that a page that seems not to react to a drop or a click can be told from one
    // that never saw it. A dropped address can be long: its start names it well enough.
    constexpr std::size_t kShown = 80;
    std::fprintf(stderr, "The page of window %s stays: it may not be replaced by %s%s\n",
                 static_cast<Window*>(data)->label.c_str(), target.substr(0, kShown).c_str(),
                 target.size() > kShown ? "…" : "");
    return TRUE;
}

void GtkShell::Window::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                                 gpointer data) {
    auto* win = static_cast<Window*>(data);
    win->shell->page_died(*win, reason);
}

void GtkShell::Window::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* win = static_cast<Window*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        win->shell->page_event(*win, PageEvent::LoadStarted);
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        win->shell->page_event(*win, PageEvent::LoadCommitted);
        win->shell->app_.core()->events().forget_window(win->label);
    } else if (event == WEBKIT_LOAD_FINISHED) {
        win->shell->page_event(*win, PageEvent::LoadFinished);
    }
}

// WebKitGTK (2.50) can drop a page's load while another view of the context starts one: the view then
// stops loading, shows no page, and says neither that the load finished nor that it failed. Without a
// word the window would stay white until the ready deadline; the page is asked for again at once. The
// state is looked at again once the signals of this turn have all come, a finished load among them.
// Seen with 2.50.6 (Debian 12) on a busy machine, the splash's page and the main page asked for together;
// we know of no upstream report. This and the load gate (LoadGate, window_life.h) can go once an engine
// release keeps both loads: check by letting the gate grant every request at once and starting the
// program many times under stress-ng; no window may stay white nor the log say "its load stopped before
// the page was there".
void GtkShell::Window::on_is_loading(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* win = static_cast<Window*>(data);
    if (webkit_web_view_is_loading(view) || win->life->load_ended() || win->lost_check) return;
    win->lost_check = g_idle_add(
        +[](gpointer d) -> gboolean {
            auto* target = static_cast<Window*>(d);
            target->lost_check = 0;
            if (webkit_web_view_is_loading(target->view) || target->life->load_ended()) return G_SOURCE_REMOVE;
            target->shell->page_event(*target, PageEvent::LoadLost);
            return G_SOURCE_REMOVE;
        },
        win);
}

// The web view's own word that the page's process stopped answering (it asks it only when input arrives),
// or answers again.
void GtkShell::Window::on_responsive(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* win = static_cast<Window*>(data);
    win->shell->page_event(*win, webkit_web_view_get_is_web_process_responsive(view) ? PageEvent::Responsive
                                                                                     : PageEvent::Unresponsive);
}

// window.close() from the page, and WebDriver ending its session.
void GtkShell::Window::on_view_close(WebKitWebView*, gpointer data) {
    auto* win = static_cast<Window*>(data);
    win->shell->destroy(win->label);
}

gboolean GtkShell::Window::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* win = static_cast<Window*>(data);
    // TRUE keeps the window: the page decides, or the watchdog closes it.
    return win->shell->begin_close(*win) ? FALSE : TRUE;
}

void GtkShell::Window::on_show(GtkWidget*, gpointer data) {
    auto* win = static_cast<Window*>(data);
    win->shell->page_event(*win, PageEvent::Shown);
}

void GtkShell::Window::on_destroy(GtkWidget*, gpointer data) {
    auto* win = static_cast<Window*>(data);
    win->shell->window_gone(win->label);
}

gboolean GtkShell::Window::on_configure(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* win = static_cast<Window*>(data);
    auto* c = reinterpret_cast<GdkEventConfigure*>(event);
    if (c->width != win->last_width || c->height != win->last_height) {
        win->last_width = c->width;
        win->last_height = c->height;
        nlohmann::json size = nlohmann::json::object();
        size["width"] = c->width;
        size["height"] = c->height;
        win->shell->app_.core()->events().emit(kResizedEvent, size, win->label);
    }
    return FALSE;
}

gboolean GtkShell::Window::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* win = static_cast<Window*>(data);
    if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED))
        win->shell->app_.core()->events().emit(kResizedEvent, nullptr, win->label);
    return FALSE;
}

Result<void> GtkShell::create_window(const WindowDefinition& def) {
    if (windows_.count(def.label)) return Err("a window labelled " + def.label + " already exists");
    auto w = std::make_unique<Window>();
    w->shell = this;
    w->label = def.label;

    Owned<WebKitUserContentManager> held_ucm(webkit_user_content_manager_new());
    WebKitUserContentManager* ucm = held_ucm.get();
    std::string announce =
        "window.__QUORIX_WINDOW__ = Object.freeze({ label: \"" + escape_js_string(def.label) + "\" });";
    // Under WebDriver the page may offer its stores to the test driving it; never otherwise.
    if (automation_) announce += " window.__QUORIX_AUTOMATION__ = true;";
    Owned<WebKitUserScript> script(webkit_user_script_new(announce.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                          nullptr));
    webkit_user_content_manager_add_script(ucm, script.get());
    g_signal_connect(ucm, "script-message-with-reply-received::ipc", G_CALLBACK(&GtkShell::on_ipc), w.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "ipc", nullptr);

    bool automated = automation_ && def.automation_target;
    Window* sharing = def.web_process_of.empty() ? nullptr : find(def.web_process_of);
    if (sharing && sharing->life->process_dead()) sharing = nullptr;
    w->life =
        std::make_unique<WindowLife>(def.reports_ready, page_policy_, sharing ? PageProcess::Shared : PageProcess::Own);
    // A related view takes its context from the view it is related to. Its settings are that view's too:
    // with settings of its own, the shared web process crashed (WebKitGTK 2.50.6; no upstream report known
    // to us). It can go once a release keeps that process up: check by giving the related view settings
    // of its own and running the start-up end-to-end test, whose splash shares the main page's process.
    w->view = WEBKIT_WEB_VIEW(
        sharing ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", sharing->view, "settings",
                               webkit_web_view_get_settings(sharing->view), "user-content-manager", ucm,
                               "is-controlled-by-automation", automated, nullptr)
                : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "user-content-manager", ucm,
                               "is-controlled-by-automation", automated, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(w->view);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    if (paint_without_acceleration())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(w->view, "context-menu", G_CALLBACK(&Window::on_context_menu), nullptr);
    g_signal_connect(w->view, "decide-policy", G_CALLBACK(&Window::on_decide_policy), w.get());
    g_signal_connect(w->view, "web-process-terminated", G_CALLBACK(&Window::on_web_process_terminated), w.get());
    g_signal_connect(w->view, "load-changed", G_CALLBACK(&Window::on_load_changed), w.get());
    g_signal_connect(w->view, "notify::is-loading", G_CALLBACK(&Window::on_is_loading), w.get());
    g_signal_connect(w->view, "notify::is-web-process-responsive", G_CALLBACK(&Window::on_responsive), w.get());
    g_signal_connect(w->view, "close", G_CALLBACK(&Window::on_view_close), w.get());
    // The record is among the windows before the load is asked for: what the load starts may come back at
    // once, and its word is there to be shown.
    w->word = gtk_label_new("");
    Window* raw = w.get();
    windows_.emplace(def.label, std::move(w));

    // A shown window's page loads (and the web process starts) as soon as the view can answer for it, while the
    // window around it is still being made: that process's start is the longest wait of start-up.
    std::string url = std::string(kAppOrigin) + (def.url.empty() || def.url.front() != '/' ? "/" : "") + def.url;
    raw->page_url = url;
    if (def.visible || hidden_pages_loaded_)
        load_page(*raw);
    else
        raw->hidden_page = url;

    raw->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(raw->window, def.title.c_str());
    size_to_screen(raw->window, def);
    gtk_window_set_resizable(raw->window, def.resizable);
    gtk_window_set_decorated(raw->window, def.decorations);
    gtk_window_set_keep_above(raw->window, def.always_on_top);
    gtk_window_set_position(raw->window, def.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    gtk_window_set_accept_focus(raw->window, TRUE);
    gtk_window_set_focus_on_map(raw->window, def.focus);
    if (!icon_asset_.empty()) {
        if (auto icon = assets_->get(icon_asset_)) {
            Owned<GInputStream> in(g_memory_input_stream_new_from_data(icon->data(), icon->size(), nullptr));
            if (Owned<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_stream(in.get(), nullptr, nullptr)); pixbuf)
                gtk_window_set_icon(raw->window, pixbuf.get());
        }
    }

    raw->box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(raw->view));
    gtk_widget_set_halign(raw->word, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(raw->word, GTK_ALIGN_CENTER);
    gtk_widget_set_no_show_all(raw->word, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), raw->word);
    gtk_box_pack_end(raw->box, overlay, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(raw->window), GTK_WIDGET(raw->box));
    gtk_widget_show_all(GTK_WIDGET(raw->box));

    g_signal_connect(raw->window, "delete-event", G_CALLBACK(&Window::on_delete_event), raw);
    g_signal_connect(raw->window, "show", G_CALLBACK(&Window::on_show), raw);
    g_signal_connect(raw->window, "destroy", G_CALLBACK(&Window::on_destroy), raw);
    g_signal_connect(raw->window, "configure-event", G_CALLBACK(&Window::on_configure), raw);
    g_signal_connect(raw->window, "window-state-event", G_CALLBACK(&Window::on_window_state), raw);
    if (def.visible) {
        gtk_widget_show(GTK_WIDGET(raw->window));
        if (def.focus) gtk_window_present(raw->window);
    } else {
        // Realised but not mapped: the page loads and runs while the window stays hidden.
        gtk_widget_realize(GTK_WIDGET(raw->window));
    }
    return {};
}

void GtkShell::load_hidden_pages() {
    hidden_pages_loaded_ = true;
    for (auto& [label, w] : windows_) {
        if (w->hidden_page.empty() || w->life->closing()) continue;
        w->hidden_page.clear();
        load_page(*w);
    }
}

GtkShell::Window* GtkShell::find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() || it->second->life->closing() ? nullptr : it->second.get();
}

void GtkShell::with_window(const std::string& label, std::function<void(Window&)> fn) {
    auto self = shared_from_this();
    on_main_thread([self, label, fn = std::move(fn)] {
        if (Window* w = self->find(label)) fn(*w);
    });
}

GtkBox* GtkShell::content_box(const std::string& label) {
    Window* w = find(label);
    return w ? w->box : nullptr;
}

GtkWindow* GtkShell::gtk_window(const std::string& label) {
    Window* w = find(label);
    return w ? w->window : nullptr;
}

WebKitWebView* GtkShell::web_view(const std::string& label) {
    Window* w = find(label);
    return w ? w->view : nullptr;
}

bool GtkShell::page_answers(const std::string& label) {
    Window* w = find(label);
    return w && w->life->state() == PageState::Ready && !w->life->process_dead() &&
           webkit_web_view_get_is_web_process_responsive(w->view);
}

std::string GtkShell::focused_label() {
    for (auto& [label, w] : windows_) {
        if (!w->life->closing() && gtk_window_is_active(w->window)) return label;
    }
    return {};
}

void GtkShell::run_loop() { gtk_main(); }

void GtkShell::quit_loop() {
    on_main_thread([] {
        if (gtk_main_level() > 0) gtk_main_quit();
    });
}

void GtkShell::window_gone(const std::string& gone) {
    // The label lives in the record about to be erased.
    const std::string label = gone;
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    Window* w = it->second.get();
    for (auto& timer : w->timers)
        if (timer.source) g_source_remove(timer.source);
    if (w->lost_check) g_source_remove(w->lost_check);
    if (w->question) gtk_widget_destroy(w->question);
    if (w->notice) gtk_widget_destroy(w->notice);
    // The web view may outlive this record for a moment; it must not call back into it.
    g_signal_handlers_disconnect_by_data(w->view, w);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(w->view), w);
    g_signal_handlers_disconnect_by_data(w->window, w);
    windows_.erase(it);
    // Its turn at the load gate, or its place in the queue, goes with it.
    release_load_gate(label);
    if (app_) {
        app_.core()->events().forget_window(label);
        app_.core()->notify_window_destroyed(label);
    }
    if (on_destroyed_) on_destroyed_(label);
    if (windows_.empty()) quit_loop();
}

bool GtkShell::exists(const std::string& label) { return find(label) != nullptr; }

void GtkShell::show(const std::string& label) {
    with_window(label, [](Window& w) { gtk_widget_show(GTK_WIDGET(w.window)); });
}

void GtkShell::hide(const std::string& label) {
    with_window(label, [](Window& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}

void GtkShell::focus(const std::string& label) {
    with_window(label, [](Window& w) { gtk_window_present(w.window); });
}

void GtkShell::minimize(const std::string& label) {
    with_window(label, [](Window& w) { gtk_window_iconify(w.window); });
}

void GtkShell::maximize(const std::string& label) {
    with_window(label, [](Window& w) { gtk_window_maximize(w.window); });
}

void GtkShell::unmaximize(const std::string& label) {
    with_window(label, [](Window& w) { gtk_window_unmaximize(w.window); });
}

void GtkShell::toggle_maximize(const std::string& label) {
    with_window(label, [](Window& w) {
        if (gtk_window_is_maximized(w.window))
            gtk_window_unmaximize(w.window);
        else
            gtk_window_maximize(w.window);
    });
}

bool GtkShell::is_maximized(const std::string& label) {
    Window* w = find(label);
    return w && gtk_window_is_maximized(w->window);
}

bool GtkShell::is_visible(const std::string& label) {
    Window* w = find(label);
    return w && gtk_widget_get_visible(GTK_WIDGET(w->window));
}
} // namespace quorix_lib::framework
