/*
 * Writes JSON values as compact text, walking arrays and objects itself so that the reals inside
 * them pass through real_text. Other values go to the library's dump. Both public overloads share
 * one template, and members come out in the order the given type iterates: insertion order for
 * ordered_json, sorted keys for json.
 */
#include "common/json_text.h"

#include <charconv>
#include <cmath>

namespace quorix_lib {

std::string real_text(double value) {
    // to_chars would write "inf" or "nan" here, which are not JSON.
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    auto e = text.find('e');
    if (e != std::string::npos) {
        // "1e+21" -> "1e21" as JSON writers conventionally print it; the value reads back the same.
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
        // A mantissa without a point gets one too, so 1e21 goes from "1e+21" to "1.0e21".
        if (mantissa.find('.') == std::string::npos) mantissa += ".0";
        return mantissa + "e" + exponent;
    }
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

namespace {

template <class Json> void write(const Json& value, std::string& out) {
    switch (value.type()) {
    case nlohmann::json::value_t::number_float: out += real_text(value.template get<double>()); return;
    case nlohmann::json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            write(element, out);
        }
        out += ']';
        return;
    }
    case nlohmann::json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ',';
            first = false;
            // Wrapping the key as a JSON string gets its quotes and control characters escaped.
            out += Json(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            out += ':';
            write(it.value(), out);
        }
        out += '}';
        return;
    }
    // Integers also land here and get no point: the integer 60 prints as 60, the real as 60.0.
    default:
        // Strings are escaped by the library (invalid UTF-8 replaced rather than thrown on).
        out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
}

} // namespace

std::string to_json_text(const nlohmann::ordered_json& value) {
    std::string out;
    write(value, out);
    return out;
}

std::string to_json_text(const nlohmann::json& value) {
    std::string out;
    write(value, out);
    return out;
}

} // namespace quorix_lib
