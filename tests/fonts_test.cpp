/*
 * Checks how font family names are cleaned and how the list of system fonts is cached, using a
 * counting source in place of the system's. The fixture installs that source for each cache test
 * and removes it afterwards, so the last test asks the real one. The load count tells a cached
 * answer from a fresh one.
 */
#include "shell/fonts.h"

#include <gtest/gtest.h>

#include <atomic>

using quorix_lib::Err;
using quorix_lib::Result;
namespace fonts = quorix_lib::fonts;

namespace {

using Names = std::vector<std::string>;

// Byte order puts "Arial" before "arial", and a name starting with byte C3 after every ASCII one.
TEST(FontNames, AreTrimmedSortedByBytesAndUnique) {
    struct Case {
        Names in;
        Names out;
    } cases[] = {
        {{" Arial ", "Arial"}, {"Arial"}},
        {{"arial", "Arial"}, {"Arial", "arial"}},
        {{"   ", "\t\n", ""}, {}},
        {{"Zapfino", "Apple Chancery", "American Typewriter"}, {"American Typewriter", "Apple Chancery", "Zapfino"}},
        {{"\xC3\x89tude", "Zeta", "alpha"}, {"Zeta", "alpha", "\xC3\x89tude"}},
        // No-break space, ideographic space and the line separator are white space too.
        {{"\xC2\xA0Noto\xE3\x80\x80", "Noto\xE2\x80\xA8"}, {"Noto"}},
        {{"Inner  Space"}, {"Inner  Space"}},
        {{"Mono", "Mono Bold", "Mon"}, {"Mon", "Mono", "Mono Bold"}},
    };
    for (auto& c : cases) EXPECT_EQ(fonts::clean_family_names(c.in), c.out);
}

std::atomic<int> loads{0};
std::atomic<bool> fail_next{false};

Result<Names> counted_source() {
    ++loads;
    // The exchange clears the flag as it reads it, so exactly one load fails.
    if (fail_next.exchange(false)) return Err("down");
    // Unsorted and untrimmed on purpose: the expected Alpha, Beta shows that the list was cleaned.
    return Names{"Beta", " Alpha"};
}

struct FontCache : testing::Test {
    void SetUp() override {
        loads = 0;
        // The tests count on this also dropping names cached earlier, or no load would happen.
        fonts::set_family_source_for_test(&counted_source);
    }
    void TearDown() override { fonts::set_family_source_for_test(nullptr); }
};

TEST_F(FontCache, WarmUpFillsTheCacheSoRequestsDoNotAskAgain) {
    fonts::warm_system_font_cache();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(fonts::list_system_fonts().value(), (Names{"Alpha", "Beta"}));
    EXPECT_EQ(fonts::list_system_fonts().value(), (Names{"Alpha", "Beta"}));
    EXPECT_EQ(loads, 1);
}

TEST_F(FontCache, ARequestAfterAFailedWarmUpLoadsAndStores) {
    fail_next = true;
    fonts::warm_system_font_cache();
    EXPECT_EQ(fonts::list_system_fonts().value(), (Names{"Alpha", "Beta"}));
    EXPECT_EQ(fonts::list_system_fonts().value(), (Names{"Alpha", "Beta"}));
    // The failed warm-up and the first request; the second request came from the cache.
    EXPECT_EQ(loads, 2);
}

TEST_F(FontCache, AFailedRequestAnswersTheFixedTextAndTriesAgainNextTime) {
    fail_next = true;
    auto failed = fonts::list_system_fonts();
    ASSERT_FALSE(failed.ok());
    // The source's own "down" does not reach the caller.
    EXPECT_EQ(failed.error(), "Failed to get system fonts");
    EXPECT_TRUE(fonts::list_system_fonts().ok());
}

TEST(SystemFonts, FontconfigAnswersACleanList) {
    auto names = fonts::list_system_fonts();
    ASSERT_TRUE(names.ok());
    // Cleaning an already clean list changes nothing, so this holds whatever fonts are installed.
    EXPECT_EQ(fonts::clean_family_names(names.value()), names.value());
}

} // namespace
