#pragma once

// One-label print jobs in four printer languages. Each draws the whole label as one raster graphic, one
// picture pixel per printer dot, at the left and top offsets, and prints one label.

#include <cstdint>
#include <string>

#include "common/result.h"
#include "print/label_image.h"
#include "print/picture.h"

namespace quorix_lib::protocol_printing {

// What the builders take besides the picture. Sizes and offsets are in millimetres; the caller has already
// swapped them when it turned the picture.
struct JobSettings {
    std::int32_t dpi = 203;
    std::int32_t print_depth = 12; // 7 low, 12 medium, 15 high; other values count as medium
    double label_width_mm = 0;
    double label_height_mm = 0;
    double left_offset_mm = 0;
    double top_offset_mm = 0;
};

// The job bytes. Only TSPL can fail: "Invalid image size" for a picture without pixels. All four print a
// dot where the grey level is below 128 (label_dots); TSPL and EPL send a 1 bit for "no dot", so their
// graphics carry the dots inverted, padding included.
Result<std::string> build_tspl_commands(const Picture& picture, const JobSettings& settings);
std::string build_zpl_commands(const Picture& picture, const JobSettings& settings);
std::string build_epl_commands(const Picture& picture, const JobSettings& settings);
std::string build_cpcl_commands(const Picture& picture, const JobSettings& settings);

// The same from the dots of the picture.
Result<std::string> build_tspl_commands(const LabelDots& dots, const JobSettings& settings);
std::string build_zpl_commands(const LabelDots& dots, const JobSettings& settings);
std::string build_epl_commands(const LabelDots& dots, const JobSettings& settings);
std::string build_cpcl_commands(const LabelDots& dots, const JobSettings& settings);

} // namespace quorix_lib::protocol_printing
