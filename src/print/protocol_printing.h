#pragma once

// The command print_label_protocol: one print request from the print dialog, printed once per copy as a
// picture through the spooler, or as a TSPL, ZPL, EPL or CPCL raster job submitted raw.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/args.h"
#include "common/result.h"

namespace quorix_lib::protocol_printing {

// Copies are whole numbers from 1 to this. Anything else is refused before a job is spooled: a count of
// 100,000 would spool 100,000 jobs, and a count below 1 would print a copy nobody asked for.
inline constexpr std::int32_t kMaxCopies = 9999;

struct ProtocolPrintPayload {
    std::string printer_name; // printerName
    std::string image_data;   // imageData: a PNG data URL
    double width = 0;         // width, mm
    double height = 0;        // height, mm
    double offset_x = 0;      // offsetX, mm
    double offset_y = 0;      // offsetY, mm
    std::int32_t copies = 0;  // copies: 1 to kMaxCopies
    std::optional<std::int32_t> dpi;
    std::string protocol;
    std::optional<bool> rotate90;
    std::optional<std::int32_t> print_depth; // printDepth
};

// Reads the value under "payload" (an object, or an array of its eleven members in order). The error is
// the reader's detail ("missing field `copies`", "invalid type: ..., expected struct ProtocolPrintPayload").
Result<ProtocolPrintPayload> read_protocol_print_payload(const nlohmann::json& value);

enum class PrintPath { System, Tspl, Zpl, Epl, Cpcl, Fallback };

// ASCII letters compared without case, the whole value, nothing trimmed.
PrintPath choose_print_path(std::string_view protocol);

Result<void> print_label_protocol(const args::Reader& reader);

} // namespace quorix_lib::protocol_printing
