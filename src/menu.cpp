/*
 * Puts a GTK menu bar with one submenu, holding a Quit entry, into the main window's content box.
 * The shell must already be in the core's state and the main window must exist; otherwise an error
 * is returned before any widget is built.
 */
#include "menu.h"

#include <gtk/gtk.h>

#include "framework/app_core.h"
#include "framework/gtk_shell.h"

namespace quorix_lib::menu {

Result<void> build_app_menu(framework::AppHandle app) {
    auto shell = app.core()->state().try_get<framework::GtkShell>();
    if (!shell) return Err("no window system");
    GtkBox* box = shell->content_box("main");
    if (!box) return Err("the main window does not exist");
    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* app_item = gtk_menu_item_new_with_label("Quorix");
    GtkWidget* app_menu = gtk_menu_new();
    GtkWidget* quit = gtk_menu_item_new_with_label("Quit Quorix");
    // The handler gets the core as a plain pointer, which does not keep it alive.
    g_signal_connect(quit, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer core) {
                         static_cast<framework::AppCore*>(core)->quit();
                     }),
                     app.core());
    gtk_menu_shell_append(GTK_MENU_SHELL(app_menu), quit);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(app_item), app_menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), app_item);
    gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
    return {};
}

} // namespace quorix_lib::menu
