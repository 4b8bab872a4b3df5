#pragma once

// Lengths on a label. Sizes and offsets arrive in millimetres; printers want dots at their resolution and the
// spooler wants points. Every conversion lives here so no bare double has to mean "mm here, dots there".

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorix_lib::units {

class Length {
  public:
    static constexpr Length mm(double value) { return Length(value); }

    constexpr double in_mm() const { return mm_; }

    // Dots at a resolution: mm / 25.4 * dpi (in that order), rounded half away from zero, saturated to the
    // 32-bit range; a NaN gives 0.
    std::int32_t dots(std::int32_t dpi) const {
        double exact = std::round(mm_ / 25.4 * static_cast<double>(dpi));
        if (std::isnan(exact)) return 0;
        if (exact >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
            return std::numeric_limits<std::int32_t>::max();
        if (exact <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(exact);
    }

    // Dots, with lengths that come out negative counted as 0 (positions and sizes a printer cannot take).
    std::int32_t dots_at_least_zero(std::int32_t dpi) const {
        std::int32_t d = dots(dpi);
        return d < 0 ? 0 : d;
    }

    // PostScript points: mm / 25.4 * 72, divided first.
    constexpr double points() const { return mm_ / 25.4 * 72.0; }

  private:
    constexpr explicit Length(double mm) : mm_(mm) {}
    double mm_;
};

} // namespace quorix_lib::units
