#pragma once

// What a spooler queue says of itself over IPP (for a queue with a driver, what its PPD says): the
// resolutions it prints at and its own, and the smallest page it takes. Asked afresh on every call, from
// the CUPS server the spooler tools use (CUPS_SERVER, client.conf).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace quorix_lib::queue_details {

struct PageSize {
    double width_mm = 0;
    double height_mm = 0;
};

struct QueueDetails {
    // Dots per inch, ascending, each once: the square resolutions the queue reports (a picture's dots are
    // square). Empty when it reports none, as a raw queue does.
    std::vector<std::int32_t> resolutions;
    // The queue's own, when it is one of them.
    std::optional<std::int32_t> default_resolution;
    // The smallest page of a size of the printer's choosing ("custom_min_..."): a label page asked smaller is
    // printed on a page this large.
    std::optional<PageSize> smallest_page;
};

// The error is the spooler's ("The printer or class does not exist.").
Result<QueueDetails> describe_print_queue(const std::string& printer_name);

// {"resolutions": [203, 300], "defaultResolution": 203 or null,
//  "smallestPage": {"width": mm, "height": mm} or null}
nlohmann::ordered_json to_json(const QueueDetails& details);

} // namespace quorix_lib::queue_details
