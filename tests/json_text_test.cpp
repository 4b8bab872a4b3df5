/*
 * Pins the exact JSON text of real numbers and whole values, and parses some of it back to show
 * that nothing was lost.
 */
#include "common/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nlohmann::ordered_json;
using quorix_lib::real_text;
using quorix_lib::to_json_text;

namespace {

TEST(JsonText, RealsKeepTheirPointAndRoundTrip) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {60, "60.0"},          {0, "0.0"},       {-2.5, "-2.5"},      {0.1, "0.1"},
        {25.4, "25.4"},        {1e21, "1.0e21"}, {1.5e-7, "1.5e-07"}, {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"}};
    for (const auto& c : cases) {
        EXPECT_EQ(real_text(c.value), c.text);
        // Infinity and NaN are written as null, which get<double>() refuses with an exception, so
        // only finite values make the round trip.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(nlohmann::json::parse(real_text(c.value)).get<double>(), c.value);
        }
    }
}

TEST(JsonText, WritesCompactTextInMemberOrder) {
    // A plain json would sort the members into id, name, rows, width; ordered_json keeps them as
    // listed.
    ordered_json answer = {{"id", 7}, {"width", 60.0}, {"name", "a\"b\\c\n"}, {"rows", ordered_json::array()}};
    EXPECT_EQ(to_json_text(answer), R"({"id":7,"width":60.0,"name":"a\"b\\c\n","rows":[]})");
}

TEST(JsonText, ScriptTextStaysAnInertString) {
    std::string evil = "</script><script>alert(1)</script>\"); window.x = 1; (\"";
    auto text = to_json_text(ordered_json(evil));
    // Reading the text back proves that the quotes inside were escaped.
    EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), evil);
    EXPECT_EQ(text.front(), '"');
    EXPECT_EQ(text.back(), '"');
}

} // namespace
