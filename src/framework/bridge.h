#pragma once

// Routes every message a page sends, in one fixed order: origin, shape, plug-in or own command, access
// list, handler. Free of GTK, so tests feed it messages with a fake reply.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/args.h"
#include "framework/acl.h"
#include "framework/message.h"
#include "framework/plugin.h"

namespace quorix_lib::framework {

// A message as the web view delivered it.
struct IncomingMessage {
    std::string page_uri;               // the address of the page that sent it
    std::string window_label;           // the window whose web view received it
    std::optional<std::string> command; // absent when the message had no text "cmd"
    // The "args" member: JSON text (absent args arrive as "null"), or raw bytes (a string's UTF-8 text).
    std::variant<std::string, args::Bytes> arguments = std::string("null");
};

// Runs an application command; false (message untouched) when the name is not one of its commands.
using CommandHandler = std::function<bool(CommandMessage&)>;

class Router {
  public:
    Router(AppHandle app, std::shared_ptr<const AccessList> acl, CommandHandler handler)
        : app_(std::move(app)), acl_(std::move(acl)), handler_(std::move(handler)) {}

    void add_plugin(std::unique_ptr<Plugin> plugin) { plugins_.push_back(std::move(plugin)); }
    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }

    // Answers the message exactly once, now or later.
    void route(IncomingMessage message, Reply reply);

  private:
    AppHandle app_;
    std::shared_ptr<const AccessList> acl_;
    CommandHandler handler_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

// True for pages served from the application's own origin.
bool is_own_origin(const std::string& page_uri);

} // namespace quorix_lib::framework
