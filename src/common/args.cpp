/*
 * Turns the arguments of a command into typed values or a refusal text. The as_ functions convert
 * one JSON value; the keyed Reader methods look it up through find, convert it and put the key and
 * command name before any error. StructReader reads a record: field registers the readers, which
 * read then runs over an object by name or an array by position. All fields must be registered
 * before read, and their order is the array layout.
 */
#include "common/args.h"

#include <cmath>
#include <limits>

namespace quorix_lib::args {

using nlohmann::json;

std::string describe(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    case json::value_t::binary: return "byte array";
    case json::value_t::discarded: break;
    }
    return "unknown value";
}

namespace {

Err invalid_type(const json& value, std::string_view expected) {
    return Err("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

} // namespace

Result<std::string> as_string(const json& value) {
    if (!value.is_string()) return invalid_type(value, "a string");
    return value.get<std::string>();
}

Result<double> as_f64(const json& value) {
    if (value.is_number_float()) return value.get<double>();
    // is_number_integer is also true for unsigned values, hence the extra test. Integers beyond
    // 2^53 may round: 9007199254740993 becomes 9007199254740992.
    if (value.is_number_integer() && !value.is_number_unsigned()) return static_cast<double>(value.get<std::int64_t>());
    if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
    return invalid_type(value, "f64");
}

Result<std::int64_t> as_i64(const json& value) {
    // Unsigned goes first because is_number_integer accepts it too, and 9223372036854775808 read
    // as int64_t would turn negative instead of being refused. Reals are refused even when whole,
    // such as 1.0.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Err("invalid value: integer `" + std::to_string(u) + "`, expected i64");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return invalid_type(value, "i64");
}

Result<std::int32_t> as_i32(const json& value) {
    if (value.is_number_integer()) {
        bool fits;
        std::string digits;
        // The range is tested in the value's own signedness, because a huge unsigned number read
        // as signed could wrap into range: 18446744073709551615 would become -1.
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            fits = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
            digits = std::to_string(u);
        } else {
            auto i = value.get<std::int64_t>();
            fits = i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
            digits = std::to_string(i);
        }
        if (!fits) return Err("invalid value: integer `" + digits + "`, expected i32");
        return static_cast<std::int32_t>(value.get<std::int64_t>());
    }
    return invalid_type(value, "i32");
}

Result<bool> as_bool(const json& value) {
    if (!value.is_boolean()) return invalid_type(value, "a boolean");
    return value.get<bool>();
}

std::string Reader::refusal(std::string_view key, const std::string& detail) const {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command_;
    text += "`: ";
    text += detail;
    return text;
}

// Gives an error already worded by refusal, a pointer into payload_, or null for an absent
// optional key. A bytes payload is refused even for an optional key, while JSON that is not an
// object counts as having no keys. A key whose value is null still yields a pointer, so the caller
// decides what null means.
Result<const json*> Reader::find(std::string_view key, bool optional) const {
    if (std::holds_alternative<Bytes>(payload_)) {
        return Err(refusal(key, "command " + command_ + " expected a value for key " + std::string(key) +
                                    " but the IPC call used a bytes payload"));
    }
    const json& args = std::get<json>(payload_);
    if (args.is_object()) {
        auto it = args.find(key);
        if (it != args.end()) return &*it;
    }
    if (optional) return static_cast<const json*>(nullptr);
    return Err(refusal(key, "command " + command_ + " missing required key " + std::string(key)));
}

// Errors from find pass through unchanged because they already carry the prefix; those from conv
// are bare and get it here.
template <class T> Result<T> Reader::convert(std::string_view key, Result<T> (*conv)(const json&)) const {
    auto found = find(key, false);
    if (!found.ok()) return Err(found.error());
    auto value = conv(*found.value());
    if (!value.ok()) return Err(refusal(key, value.error()));
    return std::move(value).value();
}

Result<std::string> Reader::string(std::string_view key) const { return convert<std::string>(key, as_string); }
Result<double> Reader::number(std::string_view key) const { return convert<double>(key, as_f64); }
Result<std::int64_t> Reader::integer(std::string_view key) const { return convert<std::int64_t>(key, as_i64); }
Result<bool> Reader::boolean(std::string_view key) const { return convert<bool>(key, as_bool); }

// The view points into the payload's own bytes and must not outlive them.
Result<std::string_view> Reader::bytes() const {
    const Bytes* bytes = std::get_if<Bytes>(&payload_);
    if (!bytes)
        return Err("invalid args for command `" + command_ + "`: command " + command_ +
                   " expected a bytes payload but the IPC call used a JSON value");
    return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

Result<std::optional<std::int32_t>> Reader::optional_i32(std::string_view key) const {
    auto found = find(key, true);
    if (!found.ok()) return Err(found.error());
    // An absent key and an explicit null both mean no value, but a value of the wrong type is
    // still refused.
    if (found.value() == nullptr || found.value()->is_null()) return std::optional<std::int32_t>{};
    auto value = as_i32(*found.value());
    if (!value.ok()) return Err(refusal(key, value.error()));
    return std::optional<std::int32_t>{value.value()};
}

Result<std::optional<bool>> Reader::optional_bool(std::string_view key) const {
    auto found = find(key, true);
    if (!found.ok()) return Err(found.error());
    if (found.value() == nullptr || found.value()->is_null()) return std::optional<bool>{};
    auto value = as_bool(*found.value());
    if (!value.ok()) return Err(refusal(key, value.error()));
    return std::optional<bool>{value.value()};
}

// Names must differ: read stops at the first match, so a second field of the same name would never
// be marked as seen.
StructReader& StructReader::field(std::string name, bool required, FieldReader reader) {
    fields_.push_back(Field{std::move(name), required, std::move(reader)});
    return *this;
}

// The first failure ends the reading, but readers that ran before it have already done their work,
// so targets may be partly filled. Object keys that match no field are skipped.
Result<void> StructReader::read(const json& value) const {
    if (value.is_object()) {
        std::vector<bool> seen(fields_.size(), false);
        for (auto it = value.begin(); it != value.end(); ++it) {
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                if (fields_[i].name != it.key()) continue;
                auto read = fields_[i].reader(it.value());
                if (!read.ok()) return read;
                seen[i] = true;
                break;
            }
        }
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i].required && !seen[i]) return Err("missing field `" + fields_[i].name + "`");
        }
        return {};
    }
    if (value.is_array()) {
        // Too many elements are refused before any reader runs, too few only after those present
        // were read, so a wrong type among them is reported first. The required flag does not
        // count here: with four fields, three elements fail even if the last field is optional.
        if (value.size() > fields_.size())
            return Err("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto read = fields_[i].reader(value[i]);
            if (!read.ok()) return read;
        }
        if (value.size() < fields_.size())
            return Err("invalid length " + std::to_string(value.size()) + ", expected struct " + name_ + " with " +
                       std::to_string(fields_.size()) + " elements");
        return {};
    }
    return invalid_type(value, "struct " + name_);
}

} // namespace quorix_lib::args
