/*
 * Splits a time point into a calendar day and a time within that day, then prints both with the
 * shortest exact fraction.
 */
#include "store/utc_clock.h"

#include <cstdio>

namespace quorix_lib::utc_clock {

std::string format_rfc3339(TimePoint when) {
    using namespace std::chrono;
    // floor, not a cast: a time before 1970 must still get a fraction in [0, 1 s).
    const auto day = floor<days>(when);
    // One nanosecond before 1970 floors to 1969-12-31, which leaves 23:59:59.999999999 as the time
    // of day.
    const year_month_day date{day};
    const hh_mm_ss<nanoseconds> clock{when - day};

    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                          static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                          static_cast<int>(clock.seconds().count()));
    std::string out(buf, static_cast<std::size_t>(n));

    const long long ns = clock.subseconds().count();
    // The coarsest unit that divides evenly wins: 120,000,000 ns prints ".120", 1,500 ns prints
    // ".000001500" because 1,500 is no whole number of microseconds. The zero padding keeps the
    // digits in their places.
    if (ns != 0) {
        if (ns % 1'000'000 == 0)
            n = std::snprintf(buf, sizeof buf, ".%03lld", ns / 1'000'000);
        else if (ns % 1'000 == 0)
            n = std::snprintf(buf, sizeof buf, ".%06lld", ns / 1'000);
        else
            n = std::snprintf(buf, sizeof buf, ".%09lld", ns);
        out.append(buf, static_cast<std::size_t>(n));
    }
    out += "+00:00";
    return out;
}

std::string now_rfc3339() {
    return format_rfc3339(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

} // namespace quorix_lib::utc_clock
