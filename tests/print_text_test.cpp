/*
 * Checks three independent conversions against fixed results: millimetres to printer dots and
 * points, a page size to a CUPS media option, and text to the folded form used for keywords.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "print/printing_cups.h"
#include "print/text.h"
#include "print/units.h"

namespace {

using quorix_lib::units::Length;
namespace text = quorix_lib::text;

TEST(Units, MillimetresToDotsRoundHalfAwayAndSaturate) {
    struct Case {
        double mm;
        int dpi;
        std::int32_t dots;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 0.0625 mm at 203 dpi is 0.4995 dots and gives 0, while 0.0626 mm is 0.5003 and gives 1, so
    // the pair brackets the rounding point. A resolution of 0 or a NaN length gives 0, and
    // infinities stop at the ends of the 32-bit range.
    const std::vector<Case> cases{{60, 203, 480},
                                  {40, 203, 320},
                                  {60, 300, 709},
                                  {40, 300, 472},
                                  {1, 203, 8},
                                  {-2, 203, -16},
                                  {25.4, 600, 600},
                                  {0.0625, 203, 0},
                                  {0.0626, 203, 1},
                                  {-0.0626, 203, -1},
                                  {60, 0, 0},
                                  {inf, 203, 2147483647},
                                  {-inf, 203, -2147483647 - 1},
                                  {std::nan(""), 203, 0}};
    for (const auto& c : cases) EXPECT_EQ(Length::mm(c.mm).dots(c.dpi), c.dots) << c.mm << " mm at " << c.dpi;
    EXPECT_EQ(Length::mm(-2).dots_at_least_zero(203), 0);
    EXPECT_DOUBLE_EQ(Length::mm(25.4).points(), 72.0);
}

TEST(MediaOption, PointsToTwoDecimalsAndOneMillimetreForUnusableSides) {
    using quorix_lib::printing_cups::media_option;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(media_option(60, 40), "media=Custom.170.08x113.39pt");
    EXPECT_EQ(media_option(50.8, 25.4), "media=Custom.144.00x72.00pt");
    // An unusable side becomes 1 mm, which is 72 / 25.4 = 2.83 points. In the last case 1e-9 mm is
    // positive and finite, so it is kept and prints as 0.00.
    EXPECT_EQ(media_option(0, 40), "media=Custom.2.83x113.39pt");
    EXPECT_EQ(media_option(-5, inf), "media=Custom.2.83x2.83pt");
    EXPECT_EQ(media_option(std::nan(""), 1e-9), "media=Custom.2.83x0.00pt");
}

TEST(KeywordFolding, MatchesWhatFullLowerCasingWouldMatch) {
    EXPECT_EQ(text::fold_for_keywords("Zebra_ZD421"), "zebra_zd421");
    // The literal is split because a hex escape takes in all hex digits that follow it: the E of
    // "ET" would otherwise join \xAA.
    EXPECT_EQ(text::fold_for_keywords("TIC\xE2\x84\xAA"
                                      "ET"),
              "ticket"); // KELVIN SIGN lower-cases to k
    EXPECT_EQ(text::fold_for_keywords("\xC4\xB0"), "i\xCC\x87");
    EXPECT_EQ(text::fold_for_keywords("\xC3\x89tiquette"), "\xC3\x89tiquette");
}

} // namespace
