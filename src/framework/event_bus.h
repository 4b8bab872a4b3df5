#pragma once

// Which page listens to which event, and turning an emitted event into deliveries.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorix_lib::framework {

class EventBus {
  public:
    // Hands one event record to the page of a window. `done` tells whether the page took it; it may be empty.
    using Deliver = std::function<void(const std::string& window_label, const std::string& record_json,
                                       std::function<void(bool delivered)> done)>;

    void set_delivery(Deliver deliver);

    std::uint32_t listen(const std::string& window_label, const std::string& event);
    void unlisten(const std::string& window_label, std::uint32_t id);
    // A page that reloads or goes away loses its listeners.
    void forget_window(const std::string& window_label);

    bool has_listener(const std::string& window_label, const std::string& event) const;

    // Sends the event to every listening page, or only to the pages of one window.
    void emit(const std::string& event, const nlohmann::json& payload,
              const std::optional<std::string>& target = std::nullopt);

    // Sends to one window and reports whether a listening page took it (false when none listens).
    void emit_to_with_ack(const std::string& window_label, const std::string& event, const nlohmann::json& payload,
                          std::function<void(bool delivered)> done);

  private:
    struct Listener {
        std::uint32_t id;
        std::string window_label;
        std::string event;
    };
    std::vector<Listener> matching(const std::string& event, const std::optional<std::string>& target) const;

    mutable std::mutex mutex_;
    std::vector<Listener> listeners_;
    std::uint32_t next_id_ = 1;
    Deliver deliver_;
};

} // namespace quorix_lib::framework
