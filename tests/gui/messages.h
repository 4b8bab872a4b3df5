#pragma once

// The shell's own messages over a window, as the GUI tests find and answer them.

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace gui_test {

inline GtkWidget* find_widget(GtkWidget* root, const std::function<bool(GtkWidget*)>& match) {
    if (match(root)) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* c = children; c && !found; c = c->next) found = find_widget(GTK_WIDGET(c->data), match);
    g_list_free(children);
    // A dialog's buttons sit in its internal children, which the list above leaves out.
    if (!found && GTK_IS_DIALOG(root)) {
        GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(root));
        found = find_widget(gtk_widget_get_parent(area), match);
    }
    return found;
}

// A message shown over `parent` whose headline is `headline` (any when empty); its text goes to `text`.
inline GtkWidget* message_over(GtkWindow* parent, const std::string& headline = "", std::string* text = nullptr) {
    GtkWidget* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t && !found; t = t->next) {
        if (!GTK_IS_MESSAGE_DIALOG(t->data) || !gtk_widget_get_visible(GTK_WIDGET(t->data))) continue;
        if (gtk_window_get_transient_for(GTK_WINDOW(t->data)) != parent) continue;
        gchar* primary = nullptr;
        gchar* secondary = nullptr;
        g_object_get(t->data, "text", &primary, "secondary-text", &secondary, nullptr);
        if (headline.empty() || headline == (primary ? primary : "")) {
            found = GTK_WIDGET(t->data);
            if (text) *text = secondary ? secondary : "";
        }
        g_free(primary);
        g_free(secondary);
    }
    g_list_free(tops);
    return found;
}

// Clicks the message's button labelled `label`; answers whether there was one.
inline bool click_button(GtkWidget* message, const std::string& label) {
    GtkWidget* button = message ? find_widget(message,
                                              [&label](GtkWidget* w) {
                                                  return GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
                                                         label == gtk_button_get_label(GTK_BUTTON(w));
                                              })
                                : nullptr;
    if (button) gtk_button_clicked(GTK_BUTTON(button));
    return button != nullptr;
}

} // namespace gui_test
