#pragma once

// The one-shot answer channel of a bridge message. Every message is answered exactly once: a Reply that is
// destroyed unanswered rejects, so a forgotten path can never look like success to the page.

#include <memory>
#include <string>

namespace quorix_lib::framework {

class ReplySink {
  public:
    virtual ~ReplySink() = default;
    // A compact JSON text.
    virtual void resolve(std::string json_text) = 0;
    // The error text that rejects the caller's promise.
    virtual void reject(std::string error_text) = 0;
};

class Reply {
  public:
    Reply() = default;
    explicit Reply(std::unique_ptr<ReplySink> sink) : sink_(std::move(sink)) {}
    Reply(Reply&&) noexcept = default;
    Reply& operator=(Reply&& other) noexcept {
        if (this != &other) {
            drop();
            sink_ = std::move(other.sink_);
        }
        return *this;
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() { drop(); }

    bool pending() const { return sink_ != nullptr; }

    void resolve(std::string json_text) {
        if (auto sink = std::move(sink_)) sink->resolve(std::move(json_text));
    }
    void reject(std::string error_text) {
        if (auto sink = std::move(sink_)) sink->reject(std::move(error_text));
    }

  private:
    void drop() { reject("the command ended without an answer"); }

    std::unique_ptr<ReplySink> sink_;
};

} // namespace quorix_lib::framework
