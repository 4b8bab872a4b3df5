/*
 * Takes a page's message through its checks and hands it to a plug-in or to the application's
 * command handler. Each check that fails rejects the reply and ends the routing. Plug-in commands
 * must also pass the access list, while the application's own commands need only the origin check.
 */
#include "framework/bridge.h"

#include <exception>

#include "framework/assets.h"

namespace quorix_lib::framework {

bool is_own_origin(const std::string& page_uri) {
    const std::string origin(kAppOrigin);
    if (page_uri.compare(0, origin.size(), origin) != 0) return false;
    return page_uri.size() == origin.size() || page_uri[origin.size()] == '/';
}

void Router::route(IncomingMessage incoming, Reply reply) {
    if (!incoming.command) {
        reply.reject("invalid message: expected {cmd, args} with a text cmd");
        return;
    }
    const std::string& name = *incoming.command;
    const bool local = is_own_origin(incoming.page_uri);
    const bool is_plugin = name.rfind("plugin:", 0) == 0;

    // A page from elsewhere (a dropped file, a followed link) must not reach native code at all.
    if (!local) {
        reply.reject(is_plugin ? "Command " + name + " not allowed by ACL"
                               : "Command " + name + " not allowed from this page");
        return;
    }

    CommandMessage message;
    message.name = name;
    message.window_label = incoming.window_label;
    message.app = app_;
    if (auto* bytes = std::get_if<args::Bytes>(&incoming.arguments)) {
        message.payload = std::move(*bytes);
    } else {
        // With exceptions turned off, bad JSON comes back as a discarded value, which is tested
        // next.
        auto parsed = nlohmann::json::parse(std::get<std::string>(incoming.arguments), nullptr, false);
        if (parsed.is_discarded()) {
            reply.reject("invalid message: the arguments are not JSON");
            return;
        }
        message.payload = std::move(parsed);
    }
    // From here on the reply belongs to the message, so later rejections must go through
    // message.reply.
    message.reply = std::move(reply);

    try {
        if (is_plugin) {
            if (auto admitted = acl_->check(name, incoming.window_label, incoming.window_label, local); !admitted) {
                message.reply.reject(admitted.error());
                return;
            }
            auto bar = name.find('|');
            if (bar != std::string::npos) {
                // The prefix "plugin:" is 7 characters long. In "plugin:event|listen" the bar is
                // at 12, giving the namespace "event" (5 characters) and the command "listen".
                std::string ns = name.substr(7, bar - 7);
                std::string command = name.substr(bar + 1);
                for (auto& plugin : plugins_) {
                    if (plugin->name() == ns && plugin->handle(command, message)) return;
                }
            }
        } else if (handler_ && handler_(message)) {
            return;
        }
    } catch (const std::exception& e) {
        message.reply.reject(e.what());
        return;
    }
    // Reached when no plug-in or handler took the message. They must leave it untouched when they
    // return false, or this reply would be lost.
    message.reply.reject("Command " + name + " not found");
}

} // namespace quorix_lib::framework
