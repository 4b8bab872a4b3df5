// A window that offers one thing to drag, as a file manager or a browser offers a link, for the end-to-end
// test of what a drop on the application does. Usage: quorix_drag_source uri|text DATA
// It writes one line on standard output for each step the test waits on: "shown" once the window is on
// screen, "asked TARGET" when a drop target asks for the data, "ended" when the drag is over.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Offer {
    bool uri = false;
    std::string data;
};

void say(const char* what, const char* detail = nullptr) {
    std::printf(detail ? "%s %s\n" : "%s\n", what, detail);
    std::fflush(stdout);
}

void data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer user) {
    const auto* offer = static_cast<const Offer*>(user);
    gchar* target = gdk_atom_name(gtk_selection_data_get_target(selection));
    say("asked", target);
    if (offer->uri && std::strcmp(target, "text/uri-list") == 0) {
        gchar* uris[] = {const_cast<gchar*>(offer->data.c_str()), nullptr};
        gtk_selection_data_set_uris(selection, uris);
    } else {
        gtk_selection_data_set_text(selection, offer->data.c_str(), -1);
    }
    g_free(target);
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 3 || (std::strcmp(argv[1], "uri") != 0 && std::strcmp(argv[1], "text") != 0)) {
        std::fprintf(stderr, "usage: %s uri|text DATA\n", argv[0]);
        return 2;
    }
    Offer offer{std::strcmp(argv[1], "uri") == 0, argv[2]};

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new(offer.data.c_str()));
    gtk_container_add(GTK_CONTAINER(window), box);

    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    // A link comes as a browser gives it: the address list first, the address as text after it.
    if (offer.uri) gtk_target_list_add_uri_targets(targets, 0);
    gtk_target_list_add_text_targets(targets, 0);
    gint count = 0;
    GtkTargetEntry* table = gtk_target_table_new_from_list(targets, &count);
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, table, count,
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK | GDK_ACTION_MOVE));
    gtk_target_table_free(table, count);
    gtk_target_list_unref(targets);

    g_signal_connect(box, "drag-data-get", G_CALLBACK(data_get), &offer);
    g_signal_connect(box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { say("ended"); }),
                     nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         say("shown");
                         return FALSE;
                     }),
                     nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
