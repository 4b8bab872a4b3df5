#pragma once

// A value or an error text. g++ 12 has no std::expected; this is the small subset the code base needs.
// Errors are texts because every failure ends up as the text of a rejected bridge call.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace quorix_lib {

struct Err {
    std::string text;
    explicit Err(std::string t) : text(std::move(t)) {}
};

template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Err error) : state_(std::in_place_index<1>, std::move(error.text)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    const std::string& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

  private:
    std::variant<T, std::string> state_;
};

template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Err error) : failed_(true), error_(std::move(error.text)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const {
        assert(!ok());
        return error_;
    }

  private:
    bool failed_ = false;
    std::string error_;
};

} // namespace quorix_lib
