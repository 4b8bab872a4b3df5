/*
 * Opens the native save dialog for a page and answers later with the chosen path as JSON text, or
 * with null when the user cancels. The handler returns once the dialog is shown; the message has
 * moved into the signal connection and is answered from the response callback. An accepted path
 * first enters the app's fs scope, which is what lets the file writer write it.
 */
#include "framework/dialog_plugin.h"

#include <gtk/gtk.h>

#include "common/json_text.h"
#include "framework/app_core.h"
#include "framework/fs_scope.h"
#include "framework/owned.h"

namespace quorix_lib::framework {

namespace {

using nlohmann::json;

void save(CommandMessage& m) {
    json options;
    // The options may come wrapped as {"options": {...}} or be the arguments themselves. With any
    // other payload options stays null, on which contains() is false, and the dialog opens with
    // its defaults.
    if (const json* a = std::get_if<json>(&m.payload); a && a->is_object()) {
        auto it = a->find("options");
        options = it != a->end() && it->is_object() ? *it : *a;
    }
    GtkWindow* parent = nullptr;
    Owned<GList> toplevels(gtk_window_list_toplevels());
    for (GList* l = toplevels.get(); l; l = l->next) {
        if (gtk_window_is_active(GTK_WINDOW(l->data))) parent = GTK_WINDOW(l->data);
    }
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new("Save", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    auto* fc = GTK_FILE_CHOOSER(chooser);
    // The file writer replaces an existing file without asking, so the question has to be put
    // here.
    gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    std::string suggested;
    if (options.contains("defaultPath") && options["defaultPath"].is_string())
        suggested = options["defaultPath"].get<std::string>();
    // "notes.txt" gives the home folder and that name; an empty suggestion gives the home folder
    // and no name.
    auto start = save_dialog_start(suggested, g_get_home_dir());
    gtk_file_chooser_set_current_folder(fc, start.folder.c_str());
    if (!start.name.empty()) gtk_file_chooser_set_current_name(fc, start.name.c_str());
    if (options.contains("filters") && options["filters"].is_array()) {
        for (const auto& f : options["filters"]) {
            if (!f.is_object()) continue;
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, f.value("name", std::string("Files")).c_str());
            if (f.contains("extensions") && f["extensions"].is_array()) {
                for (const auto& ext : f["extensions"]) {
                    if (ext.is_string()) gtk_file_filter_add_pattern(filter, ("*." + ext.get<std::string>()).c_str());
                }
            }
            gtk_file_chooser_add_filter(fc, filter);
        }
    }
    // Shown without a nested loop: the message waits in the dialog's callback, the page's promise pending.
    // The connection owns the message; the dialog's own reference passes to its answer.
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
            // Declared first and so released last: letting go of the dialog can free the
            // connection and with it msg.
            Owned<GtkNativeDialog> answered(dialog);
            auto* msg = static_cast<CommandMessage*>(data);
            auto* fc = GTK_FILE_CHOOSER(dialog);
            Owned<char> chosen(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(fc) : nullptr);
            const char* filename = chosen.get();
            if (response != GTK_RESPONSE_ACCEPT) {
                msg->reply.resolve("null");
            } else if (!filename) {
                msg->reply.reject("the save dialog returned no local path");
            } else {
                std::string path = filename;
                // Allowed before the answer goes out, since the page may send its write as soon as
                // the promise resolves.
                msg->app.core()->fs_scope().allow(path);
                msg->reply.resolve(to_json_text(json(path)));
            }
        }),
        new CommandMessage(std::move(m)), +[](gpointer data, GClosure*) { delete static_cast<CommandMessage*>(data); },
        GConnectFlags{});
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

} // namespace

std::unique_ptr<Plugin> make_dialog_plugin() {
    return std::make_unique<TablePlugin>("dialog", std::vector<TablePlugin::Entry>{{"save", save}});
}

} // namespace quorix_lib::framework
