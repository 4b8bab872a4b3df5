/*
 * Checks the UTC timestamp formatter against fixed instants, and the current-time variant against
 * the system clock. Each parameterized case pairs a nanosecond count since the epoch with the
 * exact text expected for it. The current time cannot be pinned that way, so its shape is matched
 * with a pattern and its second is compared with a clock reading taken just before.
 */
#include "store/utc_clock.h"

#include <regex>

#include <gtest/gtest.h>

#include "database_support.h"

namespace {

using namespace std::chrono;
using quorix_lib::utc_clock::format_rfc3339;
using quorix_lib::utc_clock::TimePoint;

struct StampCase {
    nanoseconds since_epoch;
    const char* expected;
    friend void PrintTo(const StampCase& c, std::ostream* os) { *os << c.expected; }
};

class TimeStamp : public testing::TestWithParam<StampCase> {};

TEST_P(TimeStamp, UsesTheFewestFractionDigitsThatHoldTheValue) {
    EXPECT_EQ(format_rfc3339(TimePoint(GetParam().since_epoch)), GetParam().expected);
}

constexpr nanoseconds kBase = seconds(1'718'000'000); // 2024-06-10T06:13:20Z

// The expected fractions have 0, 3, 6 or 9 digits, the shortest of these that loses nothing: 1500
// microseconds is 0.0015 s, which 3 digits cannot hold, so it prints as .001500.
INSTANTIATE_TEST_SUITE_P(
    Fractions, TimeStamp,
    testing::Values(StampCase{kBase, "2024-06-10T06:13:20+00:00"},
                    StampCase{kBase + milliseconds(250), "2024-06-10T06:13:20.250+00:00"},
                    StampCase{kBase + microseconds(1), "2024-06-10T06:13:20.000001+00:00"},
                    StampCase{kBase + nanoseconds(1), "2024-06-10T06:13:20.000000001+00:00"},
                    StampCase{kBase + microseconds(1500), "2024-06-10T06:13:20.001500+00:00"},
                    StampCase{kBase + nanoseconds(123'456'789), "2024-06-10T06:13:20.123456789+00:00"},
                    StampCase{kBase + nanoseconds(999'999'999), "2024-06-10T06:13:20.999999999+00:00"},
                    StampCase{nanoseconds(0), "1970-01-01T00:00:00+00:00"},
                    // Before the epoch the fraction still counts forward within its second.
                    StampCase{nanoseconds(-1), "1969-12-31T23:59:59.999999999+00:00"},
                    StampCase{seconds(951'868'799) + milliseconds(5), "2000-02-29T23:59:59.005+00:00"}));

TEST(TimeStampNow, IsUtcRfc3339NearTheSystemClock) {
    // This reading must come before the call under test: the check below accepts its second or the
    // following one, not an earlier one.
    const auto before = floor<seconds>(system_clock::now());
    const std::string now = quorix_lib::utc_clock::now_rfc3339();
    EXPECT_TRUE(std::regex_match(now, std::regex(quorix_test::kTimestampPattern))) << now;
    // Same second as the clock (or the next one, should the second tick over in between).
    const std::string a = format_rfc3339(TimePoint(before)).substr(0, 19);
    const std::string b = format_rfc3339(TimePoint(before + seconds(1))).substr(0, 19);
    EXPECT_TRUE(now.substr(0, 19) == a || now.substr(0, 19) == b) << now;
}

} // namespace
