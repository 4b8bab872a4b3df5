#pragma once

// The shell's record of one window, and what the files of the shell share about it. Private to
// src/framework/: the rest of the program goes through GtkShell.

#include <memory>
#include <string>

#include "framework/gtk_shell.h"
#include "framework/window_life.h"

namespace quorix_lib::framework {

QUORIX_RELEASED_BY(WebKitUserScript, webkit_user_script_unref);
QUORIX_RELEASED_BY(WebKitScriptMessageReply, webkit_script_message_reply_unref);
QUORIX_RELEASED_BY(WebKitApplicationInfo, webkit_application_info_unref);

struct GtkShell::Window {
    GtkShell* shell = nullptr;
    std::string label;
    GtkWindow* window = nullptr;
    GtkBox* box = nullptr;
    WebKitWebView* view = nullptr;
    // The window's page and its close as a state machine; the glue carries out what it answers.
    std::unique_ptr<WindowLife> life;
    // The machine's timers, each firing its own event; `source` is 0 while the timer is not armed.
    struct Timer {
        Window* window = nullptr;
        PageTimer which = PageTimer::StartCheck;
        guint source = 0;
    };
    Timer timers[kPageTimers];
    int last_width = 0;
    int last_height = 0;
    // The page of a window created hidden, until load_hidden_pages asks for it.
    std::string hidden_page;
    // The address of the window's page, loaded again when the page fails.
    std::string page_url;
    // Looks, once this turn's signals have come, whether the view stopped loading without a word.
    guint lost_check = 0;
    // The short word over the web view while the page is not there.
    GtkWidget* word = nullptr;
    // The question waiting for the user's answer (one at a time, of the kind the machine names), and the
    // last notice of what happened.
    GtkWidget* question = nullptr;
    PageQuestion question_kind = PageQuestion::None;
    GtkWidget* notice = nullptr;

    // The handlers of the web view's and the window's signals (shell_windows.cpp); `data` is the Window.
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer data);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer data);
    static void on_is_loading(WebKitWebView*, GParamSpec*, gpointer data);
    static void on_responsive(WebKitWebView*, GParamSpec*, gpointer data);
    static void on_view_close(WebKitWebView*, gpointer data);
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data);
    static void on_show(GtkWidget*, gpointer data);
    static void on_destroy(GtkWidget*, gpointer data);
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer data);
};

// Whether WebKit should paint without a GPU (web_context.cpp).
bool paint_without_acceleration();

} // namespace quorix_lib::framework
