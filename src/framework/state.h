#pragma once

// Managed application state: at most one value per type, alive for the whole application.

#include <any>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace quorix_lib::framework {

class StateStore {
  public:
    // Registers the value for T. A second registration of the same type is a programming error.
    template <class T> void manage(std::shared_ptr<T> value) {
        std::lock_guard lock(mutex_);
        auto [it, inserted] = values_.emplace(std::type_index(typeid(T)), std::move(value));
        if (!inserted) throw std::logic_error(std::string("state already managed: ") + typeid(T).name());
    }

    // The value for T, or nullptr when none was registered.
    template <class T> std::shared_ptr<T> try_get() const {
        std::lock_guard lock(mutex_);
        auto it = values_.find(std::type_index(typeid(T)));
        if (it == values_.end()) return nullptr;
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::any> values_;
};

} // namespace quorix_lib::framework
