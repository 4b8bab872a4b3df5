/*
 * Puts together the one record that describes the program to the framework. The main window begins
 * hidden and the splash window visible, and the splash window and the access list refer to the
 * main window by its label.
 */
#include "shell/context.h"

#include "quorix_version.h"
#include "shell/assets.h"
#include "shell/capabilities.h"

namespace quorix_lib {

framework::AppContext build_app_context() {
    framework::AppContext context;
    context.product_name = "Quorix";
    context.version = QUORIX_VERSION;
    context.semver = {QUORIX_VERSION_MAJOR, QUORIX_VERSION_MINOR, QUORIX_VERSION_PATCH};
    context.identifier = "com.mirak.quorix";
    context.short_name = "quorix";
    context.authors = "Quorix developers";
    context.description = "Label designer for thermal label printers";

    framework::WindowDefinition main;
    // main_window_access_list grants its commands to this very label, and web_process_of below
    // names it too: renaming it here alone would break both.
    main.label = "main";
    main.url = "index.html";
    main.title = "Quorix";
    main.width = 1200;
    main.height = 800;
    main.min_width = 1000;
    main.min_height = 600;
    main.center = true;
    main.resizable = true;
    main.visible = false;
    main.decorations = true;
    main.always_on_top = false;
    main.reports_ready = true;
    main.automation_target = true;

    framework::WindowDefinition splash;
    splash.label = "splashscreen";
    splash.url = "/splashscreen.html";
    splash.title = "Quorix";
    splash.width = 540;
    splash.height = 360;
    splash.center = true;
    splash.resizable = false;
    splash.visible = true;
    splash.decorations = false;
    splash.always_on_top = true;
    // A web process of its own started beside the main page's and held that page's start back.
    splash.web_process_of = "main";

    // The definitions are copied into the list, so their fields have to be set before this line.
    context.windows = {main, splash};
    context.access_list = main_window_access_list();
    // Only the address is kept: the table has to outlive the context.
    context.assets = &embedded_assets();
    context.icon_asset = "/logo.png";
    return context;
}

} // namespace quorix_lib
