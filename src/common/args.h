#pragma once

// Reading command arguments from the bridge's JSON, with the refusal texts callers rely on.
//
// A call carries either a JSON value (normally an object of argument keys) or raw bytes. Every argument
// that cannot be read is refused with
//     invalid args `KEY` for command `NAME`: DETAIL
// before the command body runs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace quorix_lib::args {

using Bytes = std::vector<std::uint8_t>;

// What a call carries: JSON (object, null, anything) or raw bytes.
using Payload = std::variant<nlohmann::json, Bytes>;

// Texts describing a JSON value the way the refusals name it ("string \"x\"", "integer `5`", "map", ...).
std::string describe(const nlohmann::json& value);

// Conversions of one JSON value; the error is the detail text, without the "invalid args" prefix.
Result<std::string> as_string(const nlohmann::json& value);
Result<double> as_f64(const nlohmann::json& value);
Result<std::int64_t> as_i64(const nlohmann::json& value);
Result<std::int32_t> as_i32(const nlohmann::json& value);
Result<bool> as_bool(const nlohmann::json& value);

// Reads the arguments of one call of one command.
class Reader {
  public:
    Reader(std::string command, const Payload& payload) : command_(std::move(command)), payload_(payload) {}

    const std::string& command() const { return command_; }

    Result<std::string> string(std::string_view key) const;
    Result<double> number(std::string_view key) const;
    Result<std::int64_t> integer(std::string_view key) const;
    Result<bool> boolean(std::string_view key) const;
    // The raw bytes the call carries (the text of a string the page passed as the whole of its arguments,
    // with no JSON between); refused when it carries a JSON value.
    Result<std::string_view> bytes() const;
    // Missing key or JSON null leaves these unset.
    Result<std::optional<std::int32_t>> optional_i32(std::string_view key) const;
    Result<std::optional<bool>> optional_bool(std::string_view key) const;

    // A record read by its own reader, which answers its detail text on failure.
    template <class T>
    Result<T> record(std::string_view key, const std::function<Result<T>(const nlohmann::json&)>& reader) const {
        auto found = find(key, false);
        if (!found.ok()) return Err(found.error());
        auto read = reader(*found.value());
        if (!read.ok()) return Err(refusal(key, read.error()));
        return std::move(read).value();
    }

    // The "invalid args" text for a key and a detail.
    std::string refusal(std::string_view key, const std::string& detail) const;

  private:
    // The value under key; nullptr when an optional key is absent. Fails with the full refusal text.
    Result<const nlohmann::json*> find(std::string_view key, bool optional) const;

    template <class T> Result<T> convert(std::string_view key, Result<T> (*conv)(const nlohmann::json&)) const;

    std::string command_;
    const Payload& payload_;
};

// Reading a struct-shaped record from a JSON object or array, with serde-like failure texts:
// "missing field `x`", "invalid type: ..., expected struct Name", "invalid length N, expected ...".
class StructReader {
  public:
    using FieldReader = std::function<Result<void>(const nlohmann::json&)>;

    StructReader(std::string struct_name) : name_(std::move(struct_name)) {}

    // Fields in declaration order. An optional field is set to its "unset" value by the caller beforehand
    // and left alone when missing (an object) or read from null (its reader decides).
    StructReader& field(std::string name, bool required, FieldReader reader);

    Result<void> read(const nlohmann::json& value) const;

  private:
    struct Field {
        std::string name;
        bool required;
        FieldReader reader;
    };
    std::string name_;
    std::vector<Field> fields_;
};

} // namespace quorix_lib::args
