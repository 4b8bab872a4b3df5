#pragma once

// Compact JSON text for answers and events. Reals are written in their shortest round-trip form and always
// look like reals (60 is "60.0"), non-finite reals as null: pages and tests rely on that exact text.

#include <string>

#include <nlohmann/json.hpp>

namespace quorix_lib {

std::string to_json_text(const nlohmann::ordered_json& value);
std::string to_json_text(const nlohmann::json& value);

// One real as it appears in JSON text.
std::string real_text(double value);

} // namespace quorix_lib
