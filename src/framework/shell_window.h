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
    // The window's page and its close as a state machine; the timers below carry out what it answers.
    std::unique_ptr<WindowLife> life;
    // Waits for the page to take a close request; asks a page that holds one whether it still answers.
    guint close_watchdog = 0;
    guint hold_probe = 0;
    int last_width = 0;
    int last_height = 0;
    // The page of a window created hidden, until load_hidden_pages asks for it.
    std::string hidden_page;
    // The address of the window's page, loaded again when the page fails.
    std::string page_url;
    // The page's last load has finished (or failed); it waits for its turn to be asked for.
    bool load_finished = false;
    bool load_queued = false;
    guint lost_check = 0;
    guint ready_deadline = 0;
    // The ready deadline is due but the page waits for its turn to load: it runs once the load is asked for.
    bool deadline_waits = false;
    guint unresponsive_grace = 0;
    // How often a page at work but not yet ready was given more time since its load began.
    int deadline_extensions = 0;
    guint retry_timer = 0;
    guint end_timer = 0;
    // The short word over the web view while the page is being started again.
    GtkWidget* restarting_word = nullptr;
    GtkWidget* death_message = nullptr;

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
