#include "shell/menu.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/app_core.h"
#include "framework/gtk_shell.h"
#include "shell/menu_events.h"
#include "shell/menu_model.h"

namespace quorix_lib::menu {

namespace {

struct MenuContext {
    framework::AppHandle app;
    std::shared_ptr<framework::GtkShell> shell;
};

const char* editing_command(const std::string& id) {
    if (id == "undo") return WEBKIT_EDITING_COMMAND_UNDO;
    if (id == "redo") return WEBKIT_EDITING_COMMAND_REDO;
    if (id == "cut") return WEBKIT_EDITING_COMMAND_CUT;
    if (id == "copy") return WEBKIT_EDITING_COMMAND_COPY;
    if (id == "paste") return WEBKIT_EDITING_COMMAND_PASTE;
    if (id == "select_all") return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    return nullptr;
}

struct EditRequest {
    framework::Owned<WebKitWebView> view;
    const char* command;
};

// The page decides where an editing item acts: in the text field that has the focus, by the browser's own
// editing command (what the keys do there), or on the design, which the page then did itself. A page that
// cannot answer (still loading, or gone) leaves it to the focused field, as the keys would.
void edit_in_page(WebKitWebView* view, const std::string& id, const char* command) {
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "item", g_variant_new_string(id.c_str()));
    static const char* body =
        "return typeof window.__QUORIX_EDIT__ === 'function' ? String(window.__QUORIX_EDIT__(item)) : 'field';";
    auto* request = new EditRequest{framework::add_ref(view), command};
    webkit_web_view_call_async_javascript_function(
        view, body, -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<EditRequest> request(static_cast<EditRequest*>(data));
            auto value = framework::finish_script(source, result);
            bool taken = value && jsc_value_is_string(value.get()) &&
                         std::strcmp(framework::Owned<char>(jsc_value_to_string(value.get())).get(), "page") == 0;
            if (!taken) webkit_web_view_execute_editing_command(request->view.get(), request->command);
        },
        request);
}

void activated(GtkMenuItem* item, gpointer data) {
    auto* context = static_cast<MenuContext*>(data);
    std::string id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "quorix-menu-id"));
    if (const char* command = editing_command(id)) {
        std::string label = context->shell->focused_label();
        if (auto* view = context->shell->web_view(label.empty() ? "main" : label)) edit_in_page(view, id, command);
        return;
    }
    handle_menu_event(context->app, id);
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", message.c_str(), "the menu toolkit refused it");
    std::exit(101);
}

struct Key {
    guint keyval;
    GdkModifierType mods;
};

// How long a key of the menu's own waits for the page before the page counts as not answering it: beyond
// the engine's own wait before it says the page does not respond.
constexpr gint64 kOwnKeyWaitUs = 10 * G_USEC_PER_SEC;

// The menu's own keys (its items that are the menu's alone, and the key that opens the menu bar), and the one
// of them last handed to the page, kept until the page has answered it.
struct OwnKeys {
    std::shared_ptr<framework::GtkShell> shell;
    GtkWindow* window = nullptr;
    framework::Owned<WebKitWebView> view;
    gulong view_handler = 0;
    std::vector<Key> keys;
    GdkEvent* waiting = nullptr; // a copy of the press the page has not answered yet
    gint64 sent_at = 0;
    guint32 acted_time = 0; // the press acted on without the page's answer, which the page may still hand back
    guint acted_keyval = 0;
    bool acted = false;

    ~OwnKeys() {
        // A view already torn down has let go of its handlers.
        if (view_handler && g_signal_handler_is_connected(view.get(), view_handler))
            g_signal_handler_disconnect(view.get(), view_handler);
        forget();
    }
    void forget() {
        if (waiting) gdk_event_free(waiting);
        waiting = nullptr;
    }
};

bool is_key(const Key& key, const GdkEventKey* event) {
    const auto mods = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
    return gdk_keyval_to_lower(event->keyval) == gdk_keyval_to_lower(key.keyval) && mods == key.mods;
}

bool is_menu_bar_key(GtkWindow* window, const GdkEventKey* event) {
    framework::Owned<char> accel;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(window)), "gtk-menu-bar-accel", accel.out(), nullptr);
    if (!accel || !*accel.get()) return false;
    Key key{};
    gtk_accelerator_parse(accel.get(), &key.keyval, &key.mods);
    return key.keyval != 0 && is_key(key, event);
}

bool same_press(const GdkEventKey* a, guint32 time, guint keyval) { return a->time == time && a->keyval == keyval; }

// Acts on a press of the menu's own without the page's answer; the page may still hand it back later.
void act_without_page(OwnKeys& own, GdkEventKey* event) {
    own.acted = true;
    own.acted_time = event->time;
    own.acted_keyval = event->keyval;
    gtk_window_activate_key(own.window, event);
}

// The page sees every key press first; the menu's accelerators act only on what the page did not take. A
// page that does not answer must not keep the user from the menu's own keys (Quit above all): one the page
// cannot answer now acts at once, and one handed to a page that then stops answering acts once the engine
// says so.
gboolean route_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    GtkWindow* window = GTK_WINDOW(widget);
    auto* own = static_cast<OwnKeys*>(data);
    bool own_key = is_menu_bar_key(window, event);
    for (const auto& key : own->keys) own_key = own_key || is_key(key, event);
    if (own_key && !own->shell->page_answers("main")) {
        act_without_page(*own, event);
        return TRUE;
    }
    // The web view takes every press and sends it to its page; a press the page leaves alone comes back here
    // once more, and then goes past the web view to the accelerators. Stopping here in every case matters:
    // the window's default handler would hand the press to the web view again and start the round anew.
    if (gtk_window_propagate_key_event(window, event)) {
        if (own_key) {
            own->forget();
            own->waiting = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
            own->sent_at = g_get_monotonic_time();
        }
        return TRUE;
    }
    // Back from the page, not taken.
    if (own->waiting && same_press(event, own->waiting->key.time, own->waiting->key.keyval)) own->forget();
    if (own->acted && same_press(event, own->acted_time, own->acted_keyval)) {
        // Acted on already, while the page did not answer.
        own->acted = false;
        return TRUE;
    }
    gtk_window_activate_key(window, event);
    return TRUE;
}

// The engine says whether the page's web process answers: a press of the menu's own that it has not
// answered acts now.
void on_responsive(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* own = static_cast<OwnKeys*>(data);
    if (webkit_web_view_get_is_web_process_responsive(view) || !own->waiting) return;
    GdkEvent* press = own->waiting;
    own->waiting = nullptr;
    // Pressed again, as it were: it goes the way of a press the page cannot answer, and is the event a
    // menu it opens is opened by.
    if (g_get_monotonic_time() - own->sent_at <= kOwnKeyWaitUs) gtk_main_do_event(press);
    gdk_event_free(press);
}

} // namespace

Result<void> build_app_menu(framework::AppHandle app) {
    auto shell = app.core()->state().try_get<framework::GtkShell>();
    if (!shell) return Err("no window system");
    GtkBox* box = shell->content_box("main");
    GtkWindow* window = shell->gtk_window("main");
    if (!box || !window) return Err("the main window does not exist");

    const MenuContext context{app, shell};
    framework::Owned<GtkAccelGroup> held_accels(gtk_accel_group_new());
    GtkAccelGroup* accels = held_accels.get();
    WebKitWebView* view = shell->web_view("main");
    if (!view) return Err("the main window has no web view");
    auto* own = new OwnKeys;
    own->shell = shell;
    own->window = window;
    GtkWidget* bar = gtk_menu_bar_new();
    if (!bar) fail("Failed to create menu");
    for (const auto& sub : menu_bar()) {
        GtkWidget* menu = gtk_menu_new();
        GtkWidget* top = gtk_menu_item_new_with_label(sub.title.c_str());
        if (!menu || !top) fail(sub.failure);
        gtk_menu_set_accel_group(GTK_MENU(menu), accels);
        for (const auto& entry : sub.entries) {
            if (entry.separator) {
                gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
                continue;
            }
            GtkWidget* item = gtk_menu_item_new_with_label(entry.title.c_str());
            if (!item) fail(entry.failure);
            g_object_set_data_full(G_OBJECT(item), "quorix-menu-id", g_strdup(entry.id.c_str()), g_free);
            gtk_widget_set_name(item, entry.id.c_str());
            auto accel = gtk_accelerator(entry.accelerator);
            if (!accel.empty()) {
                guint key = 0;
                GdkModifierType mods{};
                gtk_accelerator_parse(accel.c_str(), &key, &mods);
                if (key == 0) fail(entry.failure);
                gtk_widget_add_accelerator(item, "activate", accels, key, mods, GTK_ACCEL_VISIBLE);
                if (entry.own_key) own->keys.push_back(Key{key, mods});
            }
            // Each item owns what it acts with, and lets go of it when it goes.
            g_signal_connect_data(
                item, "activate", G_CALLBACK(activated), new MenuContext(context),
                +[](gpointer data, GClosure*) { delete static_cast<MenuContext*>(data); }, GConnectFlags{});
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    gtk_window_add_accel_group(window, accels);
    // The window's handler owns the keys' record, which takes the view's handler with it when it goes.
    own->view = framework::add_ref(view);
    own->view_handler = g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive), own);
    g_signal_connect_data(
        window, "key-press-event", G_CALLBACK(route_key_press), own,
        +[](gpointer data, GClosure*) { delete static_cast<OwnKeys*>(data); }, GConnectFlags{});
    gtk_widget_set_name(bar, "quorix-menu-bar");
    gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
    install_quit_handling(app);
    return {};
}

} // namespace quorix_lib::menu
