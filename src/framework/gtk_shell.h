#pragma once

// The GTK and WebKitGTK side of the framework: the web context, one window with one web view per
// definition, the app:// scheme, the "ipc" bridge handler, page events and the close-request round trip.
// Every method runs on the main thread unless it says otherwise. Its parts live in web_context.cpp,
// scheme_handler.cpp, page_messages.cpp, shell_windows.cpp, close_handshake.cpp and page_watch.cpp; what a
// window's page and its close go through is the state machine of window_life.h.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/result.h"
#include "framework/app_handle.h"
#include "framework/bridge.h"
#include "framework/context.h"
#include "framework/owned.h"
#include "framework/window_life.h"
#include "framework/window_service.h"

namespace quorix_lib::framework {

// Runs the function on the main loop: at once when called there, else as soon as the loop takes it.
void on_main_thread(std::function<void()> fn);
// Runs the function on the main loop later, never inline.
void post_to_main(std::function<void()> fn);
// The value a script run by webkit_web_view_call_async_javascript_function answered, or none when it failed.
Owned<JSCValue> finish_script(GObject* view, GAsyncResult* result);
// Whether that value is the boolean true.
bool is_true(const Owned<JSCValue>& value);

class GtkShell : public WindowService, public std::enable_shared_from_this<GtkShell> {
  public:
    // Initialises GTK and the web context; fails when there is no display.
    static Result<std::shared_ptr<GtkShell>> create(const AppContext& context);
    ~GtkShell() override;

    void attach(AppHandle app, std::shared_ptr<Router> router);
    // A window shown at creation starts loading its page at once; a hidden one made before
    // load_hidden_pages waits for it.
    Result<void> create_window(const WindowDefinition& definition);
    // Starts loading the pages of the windows created hidden so far. A web process shared by several pages
    // takes them in the order they are asked for: the hidden main page asked first would keep the splash
    // blank until the main page's whole script had run.
    void load_hidden_pages();

    // The vertical box of a window, above whose web view a menu bar may be packed; nullptr when absent.
    GtkBox* content_box(const std::string& label);
    GtkWindow* gtk_window(const std::string& label);
    WebKitWebView* web_view(const std::string& label);
    // Whether the window's page is up and its web process answers: a key sent to it is answered.
    bool page_answers(const std::string& label);
    // The label of the window that has the focus, or empty.
    std::string focused_label();

    void run_loop();
    void quit_loop();

    // Delivers an event record to a window's page; `done` (may be empty) learns whether the page took it.
    // Callable from any thread.
    void deliver_event(const std::string& label, const std::string& record_json, std::function<void(bool)> done);

    // WindowService. Callable from any thread, except is_maximized / is_visible / exists (main thread).
    bool exists(const std::string& label) override;
    void show(const std::string& label) override;
    void hide(const std::string& label) override;
    void focus(const std::string& label) override;
    void request_close(const std::string& label) override;
    void destroy(const std::string& label) override;
    bool hold_close(const std::string& label) override;
    void release_close(const std::string& label) override;
    void page_ready(const std::string& label) override;
    void set_page_holds(const std::string& label, bool unsaved, bool at_work) override;
    void set_recovery_copy_kept(const std::string& label, bool kept) override;
    void minimize(const std::string& label) override;
    void maximize(const std::string& label) override;
    void unmaximize(const std::string& label) override;
    void toggle_maximize(const std::string& label) override;
    bool is_maximized(const std::string& label) override;
    bool is_visible(const std::string& label) override;

    // How the pages of the windows are watched (their start, their silence, their close): the windows made
    // so far and those made later. Tests shorten the times.
    void set_page_policy(const PagePolicy& policy);
    const PagePolicy& page_policy() const { return page_policy_; }

    // Called when a window is gone; the loop ends after the last one.
    void set_on_window_destroyed(std::function<void(const std::string&)> fn) { on_destroyed_ = std::move(fn); }

    struct Window;

  private:
    GtkShell() = default;
    Window* find(const std::string& label);
    void with_window(const std::string& label, std::function<void(Window&)> fn);
    // Starts the close round trip with the page; answers whether GTK should go on destroying now.
    bool begin_close(Window& window);
    // The page's web process has died: the machine hears of it.
    void page_died(Window& window, WebKitWebProcessTerminationReason reason);
    // Feeds the window's life one event and carries out what it answers; returns the transition.
    PageTransition page_event(Window& window, PageEvent event, const PageInput& input = {});
    // Asks for the window's page to be loaded (now, or once its turn at the load gate has come).
    void load_page(Window& window);
    // The load gate's side: asks for the window's turn, and lets the next page waiting load.
    void request_load(Window& window);
    void release_load_gate(const std::string& label);
    // Hands the gate to `label`, and on past each page that no longer waits for it.
    void grant_load(std::string label);
    // Carries out a transition's effects, in their order (page_watch.cpp).
    void apply(Window& window, const PageTransition& transition);
    void arm_timer(Window& window, PageTimer timer, std::chrono::milliseconds delay);
    void cancel_timer(Window& window, PageTimer timer);
    void timer_fired(Window& window, PageTimer timer);
    // Sends the close request to the page and feeds its answer back (close_handshake.cpp).
    void send_close_request(Window& window);
    // Asks the page that holds a close whether it still answers.
    void send_hold_probe(Window& window);
    // The questions and notices over the window (page_watch.cpp).
    // Shows a hidden window, for a message over it, and tells the application so.
    void bring_up(Window& window);
    void show_question(Window& window, PageQuestion question);
    void hide_question(Window& window);
    void tell(Window& window, PageNotice notice);
    void window_gone(const std::string& label);

    static void on_app_scheme(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_ipc(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer w);

    AppHandle app_;
    std::shared_ptr<Router> router_;
    const AssetTable* assets_ = nullptr;
    std::string product_name_;
    SemVer version_;
    std::string icon_asset_;
    Owned<WebKitWebContext> web_context_;
    bool automation_ = false;
    bool hidden_pages_loaded_ = false;
    std::map<std::string, std::unique_ptr<Window>> windows_;
    std::function<void(const std::string&)> on_destroyed_;
    PagePolicy page_policy_;
    // One page of the web context loading at a time, and the bound on the others' wait for it.
    LoadGate load_gate_;
    guint load_gate_timer_ = 0;
};

} // namespace quorix_lib::framework
