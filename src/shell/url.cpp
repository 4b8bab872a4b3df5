#include "shell/url.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/paths.h"
#include "framework/owned.h"

namespace quorix_lib::url_handler {

namespace fs = std::filesystem;

namespace {

// True when the text holds a control character (C0, DEL, C1) or a blank (the space and the Unicode space
// separators, line and paragraph separators), looked for in the UTF-8 bytes. No valid address holds one,
// and through one an address could carry a second line, option or header into the program that opens it
// ("https://example.com\n--help").
bool has_control_or_blank(std::string_view text) {
    auto at = [&](std::size_t i) -> unsigned { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned c = at(i);
        if (c <= 0x20 || c == 0x7f) return true;
        if (c == 0xc2 && at(i + 1) >= 0x80 && at(i + 1) <= 0xa0) return true; // C1 controls, no-break space
        if (c == 0xe1 && at(i + 1) == 0x9a && at(i + 2) == 0x80) return true; // ogham space mark
        if (c == 0xe2 && at(i + 1) == 0x80) {
            unsigned d = at(i + 2);
            if ((d >= 0x80 && d <= 0x8a) || d == 0xa8 || d == 0xa9 || d == 0xaf) return true; // spaces, separators
        }
        if (c == 0xe2 && at(i + 1) == 0x81 && at(i + 2) == 0x9f) return true; // medium mathematical space
        if (c == 0xe3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) return true; // ideographic space
    }
    return false;
}

} // namespace

Result<void> check_web_address(const std::string& url) {
    if (url.empty() || url.front() == '-' || has_control_or_blank(url)) return Err("Invalid URL: " + url);
    framework::Owned<GError> error;
    framework::Owned<GUri> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, error.out()));
    if (!uri) return Err("Invalid URL: " + url + (error ? std::string(" (") + error.get()->message + ")" : ""));
    std::string scheme = g_uri_get_scheme(uri.get());
    const char* host = g_uri_get_host(uri.get());
    bool has_host = host && *host;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme == "mailto") return {};
    if ((scheme == "http" || scheme == "https") && has_host) return {};
    if (scheme == "http" || scheme == "https") return Err("Invalid URL: " + url);
    return Err("Refused to open " + url + ": only http, https and mailto addresses are opened");
}

Result<void> launch_default(const std::string& uri) {
    framework::Owned<GError> error;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out()))
        return Err(error ? error.get()->message : "no application could open the address");
    return {};
}

Result<void> open_url_in_browser(const std::string& url) {
    if (auto ok = check_web_address(url); !ok.ok()) return ok;
    return launch_default(url);
}

Result<void> open_website_url(const std::string& url) {
    if (auto ok = check_web_address(url); !ok.ok()) return ok;
    // Started by argv, never through a shell; GLib reaps it without our waiting.
    const gchar* argv[] = {"xdg-open", url.c_str(), nullptr};
    framework::Owned<GError> error;
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                       error.out()))
        return Err("Failed to open URL: " + std::string(error ? error.get()->message : "cannot start xdg-open"));
    return {};
}

namespace {

std::string real_path(const fs::path& p, bool& ok, std::string& err) {
    char buffer[PATH_MAX];
    if (!::realpath(p.c_str(), buffer)) {
        ok = false;
        err = std::strerror(errno);
        return {};
    }
    ok = true;
    return buffer;
}

bool contains(const fs::path& root, const fs::path& inner) {
    auto r = root.begin(), i = inner.begin();
    for (; r != root.end(); ++r, ++i) {
        if (i == inner.end() || *r != *i) return false;
    }
    return true;
}

} // namespace

Result<void> open_resource_file_in(const fs::path& resource_dir, const std::string& filename, const Launcher& launch) {
    fs::path joined = resource_dir / filename;
    bool ok = false;
    std::string err;
    fs::path root = real_path(resource_dir, ok, err);
    if (!ok) return Err("Failed to resolve resource directory: " + err);
    fs::path target = real_path(joined, ok, err);
    if (!ok) return Err("Resource file not found: " + filename);
    if (!contains(root, target)) return Err("Invalid resource file path: " + filename);
    std::error_code ec;
    if (!fs::exists(fs::status(joined, ec))) return Err("Resource file not found: " + filename);

    // A proper file address: spaces and other reserved characters percent-encoded.
    framework::Owned<GError> error;
    framework::Owned<char> uri(g_filename_to_uri(fs::absolute(joined).c_str(), nullptr, error.out()));
    if (!uri) return Err("Failed to open file: " + std::string(error ? error.get()->message : "not a file address"));
    std::string address = uri.get();
    if (auto launched = launch(address); !launched.ok()) return Err("Failed to open file: " + launched.error());
    return {};
}

Result<void> open_resource_file(framework::AppHandle, const std::string& filename) {
    return open_resource_file_in(paths::resource_dir(), filename, launch_default);
}

} // namespace quorix_lib::url_handler
