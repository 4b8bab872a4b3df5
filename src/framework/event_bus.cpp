/*
 * Keeps one list of listeners and turns an emitted event into one delivery per matching listener.
 * Both emit paths copy the matches and the delivery function under the mutex and call out only
 * after releasing it, so a delivery may call back into the bus without a deadlock. Until
 * set_delivery has been called, events are dropped or reported as not taken.
 */
#include "framework/event_bus.h"

#include <algorithm>
#include <memory>

#include "common/json_text.h"

namespace quorix_lib::framework {

void EventBus::set_delivery(Deliver deliver) {
    std::lock_guard lock(mutex_);
    deliver_ = std::move(deliver);
}

std::uint32_t EventBus::listen(const std::string& window_label, const std::string& event) {
    std::lock_guard lock(mutex_);
    auto id = next_id_++;
    // Duplicates are kept: a page that listens twice to one event gets two ids and two deliveries.
    listeners_.push_back(Listener{id, window_label, event});
    return id;
}

void EventBus::unlisten(const std::string& window_label, std::uint32_t id) {
    std::lock_guard lock(mutex_);
    // Both must match, so one window cannot remove another's listener; an unknown id changes
    // nothing.
    std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && l.window_label == window_label; });
}

void EventBus::forget_window(const std::string& window_label) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const Listener& l) { return l.window_label == window_label; });
}

bool EventBus::has_listener(const std::string& window_label, const std::string& event) const {
    std::lock_guard lock(mutex_);
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const Listener& l) { return l.window_label == window_label && l.event == event; });
}

std::vector<EventBus::Listener> EventBus::matching(const std::string& event,
                                                   const std::optional<std::string>& target) const {
    std::vector<Listener> found;
    // Takes no lock itself: the caller must already hold mutex_, which cannot be locked twice by
    // one thread.
    for (const auto& l : listeners_) {
        if (l.event == event && (!target || l.window_label == *target)) found.push_back(l);
    }
    return found;
}

namespace {

std::string record(const std::string& event, const nlohmann::json& payload, std::uint32_t id) {
    nlohmann::ordered_json r;
    r["event"] = event;
    r["payload"] = payload;
    r["id"] = id;
    return to_json_text(r);
}

} // namespace

void EventBus::emit(const std::string& event, const nlohmann::json& payload, const std::optional<std::string>& target) {
    std::vector<Listener> targets;
    Deliver deliver;
    {
        std::lock_guard lock(mutex_);
        targets = matching(event, target);
        deliver = deliver_;
    }
    if (!deliver) return;
    for (const auto& l : targets) deliver(l.window_label, record(event, payload, l.id), {});
}

void EventBus::emit_to_with_ack(const std::string& window_label, const std::string& event,
                                const nlohmann::json& payload, std::function<void(bool)> done) {
    std::vector<Listener> targets;
    Deliver deliver;
    {
        std::lock_guard lock(mutex_);
        targets = matching(event, window_label);
        deliver = deliver_;
    }
    // With no targets no callback would ever bring the count to zero, so done is called here.
    if (!deliver || targets.empty()) {
        done(false);
        return;
    }
    // Taken when any one of the page's listeners took it; answered once all have reported.
    struct Tally {
        std::size_t left;
        bool any = false;
        std::function<void(bool)> done;
    };
    // The count is complete before the first delivery, so an immediate answer cannot end it early.
    // Three listeners answering false, true, false take left from 3 to 0, and done(true) runs
    // once.
    auto tally = std::make_shared<Tally>(Tally{targets.size(), false, std::move(done)});
    for (const auto& l : targets) {
        deliver(l.window_label, record(event, payload, l.id), [tally](bool delivered) {
            tally->any = tally->any || delivered;
            if (--tally->left == 0) tally->done(tally->any);
        });
    }
}

} // namespace quorix_lib::framework
