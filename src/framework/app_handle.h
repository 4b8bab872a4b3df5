#pragma once

// The handle through which commands and tasks reach the running application: its managed state,
// its windows, its events and its async runtime. Cheap to copy; every copy refers to the same app.

#include <memory>

namespace quorix_lib::framework {

class AppCore;

class AppHandle {
  public:
    AppHandle() = default;
    explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

    AppCore* core() const { return core_.get(); }
    explicit operator bool() const { return core_ != nullptr; }

  private:
    std::shared_ptr<AppCore> core_;
};

} // namespace quorix_lib::framework
