#pragma once

// UTC time stamps as the label library stores them: RFC 3339 with the offset +00:00 (never Z), and a
// fraction of 3, 6 or 9 digits only when the sub-second part is not zero.

#include <chrono>
#include <string>

namespace quorix_lib::utc_clock {

using TimePoint = std::chrono::sys_time<std::chrono::nanoseconds>;

// "YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]+00:00", the fewest digits that hold the value exactly.
std::string format_rfc3339(TimePoint when);

// The system clock's current time, formatted as above.
std::string now_rfc3339();

} // namespace quorix_lib::utc_clock
