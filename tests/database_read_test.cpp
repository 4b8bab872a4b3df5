// Listing with search and paging, reading by id and by key, and rows the commands did not write.

#include <gtest/gtest.h>

#include "database_support.h"
#include "store/database.h"

namespace {

namespace db = quorix_lib::database;
using quorix_test::page_of;
using quorix_test::StoreTest;

// Rows put straight into the file, with a chosen creation time.
class LibraryTest : public StoreTest {
  protected:
    // add() only inserts, so the library has to be set up before the first row goes in.
    void SetUp() override { init(); }

    // Goes around the store's own save so that a test can choose created_at, even one that is no
    // valid time. updated_at gets the same text and the thumbnail is built from the key. No id is
    // given, so SQLite numbers the rows from 1 in the order of the calls, and tests below rely on
    // that.
    void add(const std::string& name, const std::string& description, const std::string& key,
             const std::string& created_at) const {
        auto conn = quorix_lib::sqlite::Connection::open(file());
        ASSERT_TRUE(conn.ok());
        auto stmt = conn.value().prepare("INSERT INTO labels (name, description, key, width, height, "
                                         "shape_type, margin, content, thumbnail, "
                                         "created_at, updated_at) VALUES (?1, ?2, ?3, 60, 30, 'rectangle', "
                                         "0, '[]', 'thumb:' || ?3, ?4, ?4)");
        ASSERT_TRUE(stmt.ok()) << stmt.error();
        auto& s = stmt.value();
        ASSERT_TRUE(s.bind(1, std::string_view(name)).ok());
        ASSERT_TRUE(s.bind(2, std::string_view(description)).ok());
        ASSERT_TRUE(s.bind(3, std::string_view(key)).ok());
        ASSERT_TRUE(s.bind(4, std::string_view(created_at)).ok());
        // An INSERT returns no rows, so a single step runs it to completion.
        auto done = s.step();
        ASSERT_TRUE(done.ok()) << done.error();
    }

    // "key key ... / total" of a listing, or its error text.
    std::string listing(std::optional<std::string> keyword, std::int64_t limit = 100, std::int64_t offset = 0) const {
        auto page = db::list_labels(dir(), page_of(std::move(keyword), limit, offset));
        // Handing the error back as text lets a test compare a failed listing in the same way as a
        // good one.
        if (!page.ok()) return page.error();
        std::string out;
        // The blank follows each key instead of separating them, so a listing without rows is just
        // "/ 0", with no blank in front.
        for (const auto& row : page.value().rows) out += row.key + " ";
        return out + "/ " + std::to_string(page.value().total);
    }
};

TEST_F(LibraryTest, EmptyLibraryListsNothing) { EXPECT_EQ(listing(std::nullopt), "/ 0"); }

TEST_F(LibraryTest, ListRowCarriesTheStoredColumns) {
    add("Price tag", "sale", "KEY0000001", "2024-05-01T10:00:00.250+00:00");
    auto page = db::list_labels(dir(), page_of(std::nullopt, 16, 0));
    ASSERT_TRUE(page.ok()) << page.error();
    // Has to be an ASSERT, since rows[0] below would be out of range on an empty page.
    ASSERT_EQ(page.value().rows.size(), 1u);
    const auto& r = page.value().rows[0];
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.name, "Price tag");
    EXPECT_EQ(r.description, "sale");
    EXPECT_EQ(r.key, "KEY0000001");
    EXPECT_EQ(r.width, 60.0);
    EXPECT_EQ(r.height, 30.0);
    EXPECT_EQ(r.thumbnail, "thumb:KEY0000001");
    // The text comes back exactly as inserted, with its fraction, although the ordering ignores
    // fractions.
    EXPECT_EQ(r.created_at, "2024-05-01T10:00:00.250+00:00");
}

struct SearchCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    // No keyword and an empty keyword are separate inputs; the cases expect the full list for
    // both.
    std::optional<std::string> keyword;
    const char* expected; // keys newest first, then "/ total"
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class Search : public LibraryTest, public testing::WithParamInterface<SearchCase> {
  protected:
    // The base SetUp has to run first, since it prepares the library. The creation times rise by
    // one second per row, which makes the unfiltered order F down to A. "red" stands in the name
    // of A but in the description of B, so one keyword exercises both columns.
    void SetUp() override {
        LibraryTest::SetUp();
        add("Red box", "fragile", "KEY000000A", "2024-01-01T00:00:01+00:00");
        add("blue tin", "big red tin", "KEY000000B", "2024-01-01T00:00:02+00:00");
        add("Lot 12x", "", "KEY000000C", "2024-01-01T00:00:03+00:00");
        add("Lot 123", "abc", "KEY000000D", "2024-01-01T00:00:04+00:00");
        add("café", "élan", "KEY000000E", "2024-01-01T00:00:05+00:00");
        add("plain", "nothing here", "KEY000000F", "2024-01-01T00:00:06+00:00");
    }
};

TEST_P(Search, MatchesNameOrDescriptionWithLike) { EXPECT_EQ(listing(GetParam().keyword), GetParam().expected); }

// The keyword is trimmed at both ends, Unicode blanks included, and then looked for anywhere in
// the name or the description. "red t" keeps its inner blank, so it finds "big red tin" but not
// "Red box". LIKE folds only ASCII letters, so "RED BOX" finds "Red box" while "CAFÉ" misses
// "café". Wildcards in the keyword stay active: "a_c" finds "abc".
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    testing::Values(
        SearchCase{"absent", std::nullopt, "KEY000000F KEY000000E KEY000000D KEY000000C KEY000000B KEY000000A / 6"},
        SearchCase{"empty", "", "KEY000000F KEY000000E KEY000000D KEY000000C KEY000000B KEY000000A / 6"},
        SearchCase{"blanks_only", " \t\n ", "KEY000000F KEY000000E KEY000000D KEY000000C KEY000000B KEY000000A / 6"},
        // U+3000 ideographic space, U+00A0 no-break space, U+2029 paragraph separator
        SearchCase{"unicode_blanks_only", "\xe3\x80\x80\xc2\xa0\xe2\x80\xa9",
                   "KEY000000F KEY000000E KEY000000D KEY000000C KEY000000B KEY000000A / 6"},
        SearchCase{"trimmed_both_ends", "  red\xe3\x80\x80", "KEY000000B KEY000000A / 2"},
        SearchCase{"inner_blank_kept", "red t", "KEY000000B / 1"},
        SearchCase{"ascii_case_folded", "RED BOX", "KEY000000A / 1"},
        SearchCase{"accented_capital_not_folded", "CAFÉ", "/ 0"},
        SearchCase{"accented_exact", "café", "KEY000000E / 1"},
        SearchCase{"percent_is_a_wildcard", "12%", "KEY000000D KEY000000C / 2"},
        SearchCase{"underscore_is_one_character", "a_c", "KEY000000D / 1"},
        SearchCase{"in_description_only", "fragile", "KEY000000A / 1"}, SearchCase{"no_match", "zebra", "/ 0"}),
    [](const auto& info) { return info.param.name; });

struct PageCase {
    const char* name;
    // Negative values are valid input here and must reach the query unchanged in effect: no limit
    // for the one, no skipping for the other.
    std::int64_t limit, offset;
    const char* expected;
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class Paging : public LibraryTest, public testing::WithParamInterface<PageCase> {
  protected:
    // Seventeen rows are one more than a page of 16, so the second page holds a single row. The
    // minute in the stamp equals the number in the key, so newest first means 17 down to 01.
    void SetUp() override {
        LibraryTest::SetUp();
        for (int i = 1; i <= 17; ++i) {
            char key[16], stamp[40];
            std::snprintf(key, sizeof key, "KEY00000%02d", i);
            std::snprintf(stamp, sizeof stamp, "2024-02-01T08:%02d:00.5+00:00", i);
            add("design", "", key, stamp);
        }
    }
};

TEST_P(Paging, AppliesLimitAndOffsetWithSqliteRules) {
    auto page = db::list_labels(dir(), page_of(std::nullopt, GetParam().limit, GetParam().offset));
    ASSERT_TRUE(page.ok()) << page.error();
    std::string keys;
    // Keys look like KEY0000017; dropping the first 8 characters leaves the two-digit number that
    // the expected strings use.
    for (const auto& r : page.value().rows) keys += r.key.substr(8) + " ";
    EXPECT_EQ(keys + "/ " + std::to_string(page.value().total), GetParam().expected);
}

// The total stays 17 whatever the page holds, even for a limit of 0 or an offset past the end.
// With limit -1 and offset 14, the rows 17 to 04 are skipped and the remaining three are all
// returned.
INSTANTIATE_TEST_SUITE_P(Cases, Paging,
                         testing::Values(PageCase{"first_page", 3, 0, "17 16 15 / 17"},
                                         PageCase{"second_page_of_16", 16, 16, "01 / 17"},
                                         PageCase{"limit_zero", 0, 0, "/ 17"},
                                         PageCase{"offset_at_total", 16, 17, "/ 17"},
                                         PageCase{"offset_past_total", 16, 1000, "/ 17"},
                                         PageCase{"negative_limit_is_unbounded", -1, 14, "03 02 01 / 17"},
                                         PageCase{"negative_offset_is_zero", 2, -5, "17 16 / 17"}),
                         [](const auto& info) { return info.param.name; });

// Rows sort by datetime(created_at), which drops the fraction and converts to UTC, and equal
// seconds fall back to the higher id first. A, B, C and F all come to 12:00:00 UTC, which gives F
// C B A; E is one second earlier. Sorting the raw text in descending order would put "not a time"
// first instead of last.
TEST_F(LibraryTest, OrderIsNewestFirstAndStableWithinASecond) {
    add("a", "", "KEY000000A", "2024-03-01T12:00:00.900+00:00");
    add("b", "", "KEY000000B", "2024-03-01T12:00:00.100+00:00"); // same second, saved later
    add("c", "", "KEY000000C", "2024-03-01T12:00:00+00:00");
    add("d", "", "KEY000000D", "not a time"); // datetime() gives NULL: last
    add("e", "", "KEY000000E", "2024-03-01T11:59:59.250+00:00");
    add("f", "", "KEY000000F", "2024-03-01T14:00:00+02:00"); // same instant as 12:00 UTC
    EXPECT_EQ(listing(std::nullopt), "KEY000000F KEY000000C KEY000000B KEY000000A KEY000000E KEY000000D / 6");
    // Pages cut through the equal seconds without repeating or dropping a design.
    EXPECT_EQ(listing(std::nullopt, 2, 0) + " | " + listing(std::nullopt, 2, 2) + " | " + listing(std::nullopt, 2, 4),
              "KEY000000F KEY000000C / 6 | KEY000000B KEY000000A / 6 | KEY000000E KEY000000D / 6");
}

// The edited row is the older one. A list sorted by last change would move it to the top, but the
// expected order still follows the creation times.
TEST_F(LibraryTest, UpdatesDoNotReorderTheList) {
    add("old", "", "KEY000000A", "2024-03-01T12:00:00+00:00");
    add("new", "", "KEY000000B", "2024-03-02T12:00:00+00:00");
    quorix_lib::UpdateLabelArgs u;
    u.id = 1;
    u.name = "old, edited";
    ASSERT_TRUE(db::update_label(dir(), u).ok());
    EXPECT_EQ(listing(std::nullopt), "KEY000000B KEY000000A / 2");
}

TEST_F(LibraryTest, NullDescriptionReadsAsEmptyText) {
    add("first", "words", "KEY000000A", "2024-03-01T12:00:00+00:00");
    add("second", "", "KEY000000B", "2024-03-02T12:00:00+00:00");
    // add() always binds a text, so a NULL can only be put in afterwards.
    exec("UPDATE labels SET description = NULL WHERE key = 'KEY000000B'");

    auto page = db::list_labels(dir(), page_of(std::nullopt, 16, 0));
    ASSERT_TRUE(page.ok()) << page.error();
    ASSERT_EQ(page.value().rows.size(), 2u);
    // The newest row comes first, so index 0 is the one whose description is NULL.
    EXPECT_EQ(page.value().rows[0].description, "");
    EXPECT_EQ(listing("words"), "KEY000000A / 1"); // NULL never matches a search

    // The NULL is checked on each of the three read paths: the listing, the lookup by id and the
    // lookup by key.
    auto detail = db::get_label(dir(), 2);
    ASSERT_TRUE(detail.ok()) << detail.error();
    EXPECT_EQ(detail.value().description, "");
    auto by_key = db::get_label_by_key(dir(), "KEY000000B");
    ASSERT_TRUE(by_key.ok()) << by_key.error();
    EXPECT_EQ(by_key.value().description, "");
}

// A row the store would never write fails the whole listing, with the wrapper's text and no prefix.
struct BadRowCase {
    const char* name;
    // An SQL assignment that the test pastes into an UPDATE statement.
    const char* damage;
    // The text includes the column's number as well as its name, so reordering the columns that
    // the listing reads would change it.
    const char* expected;
    friend void PrintTo(const BadRowCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadableRow : public LibraryTest, public testing::WithParamInterface<BadRowCase> {};

// The row with key A stays readable, yet the expected result is the error alone: a listing is
// answered completely or not at all.
TEST_P(UnreadableRow, FailsTheWholeListing) {
    add("good", "", "KEY000000A", "2024-03-01T12:00:00+00:00");
    add("bad", "", "KEY000000B", "2024-03-02T12:00:00+00:00");
    exec(std::string("UPDATE labels SET ") + GetParam().damage + " WHERE key = 'KEY000000B'");
    EXPECT_EQ(listing(std::nullopt), GetParam().expected);
}

// SQLite lets a column hold values of another type, which makes these rows possible. The CAST
// marks the bytes as TEXT without checking them, so the UTF-8 fault shows up only when the name is
// read.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableRow,
                         testing::Values(BadRowCase{"width_as_text", "width = 'wide'",
                                                    "column 4 (width): expected INTEGER or REAL, found TEXT"},
                                         BadRowCase{"name_not_utf8", "name = CAST(x'ff' AS TEXT)",
                                                    "column 1 (name): TEXT is not valid UTF-8"},
                                         BadRowCase{"thumbnail_blob", "thumbnail = x'89504e47'",
                                                    "column 6 (thumbnail): expected TEXT, found BLOB"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LibraryTest, OverlongSearchPatternFailsWithSqlitesMessage) {
    add("design", "", "KEY000000A", "2024-03-01T12:00:00+00:00"); // LIKE only runs against a row
    // SQLite by default refuses LIKE patterns longer than 50000 bytes, and 60000 characters are
    // over that. The message arrives as the listing's error, with nothing added.
    EXPECT_EQ(listing(std::string(60000, 'x')), "LIKE or GLOB pattern too complex");
}

TEST_F(LibraryTest, GetLabelAnswersTheDetailOrNotFound) {
    add("Price tag", "sale", "KEY000000A", "2024-03-01T12:00:00+00:00");
    auto found = db::get_label(dir(), 1);
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(found.value().name, "Price tag");
    EXPECT_EQ(found.value().description, "sale");
    EXPECT_EQ(found.value().key, "KEY000000A");
    EXPECT_EQ(found.value().width, 60.0);
    EXPECT_EQ(found.value().height, 30.0);
    EXPECT_EQ(found.value().content, "[]");
    // Only id 1 exists. Zero and negative ids get the same answer as an unused one, not an error
    // of their own.
    for (std::int64_t id : {std::int64_t{2}, std::int64_t{0}, std::int64_t{-1}}) {
        auto missing = db::get_label(dir(), id);
        ASSERT_FALSE(missing.ok());
        EXPECT_EQ(missing.error(), "Label not found");
    }
}

// Saves through the store, unlike most tests here, so the values read back have made the full
// round trip. The content is deliberately broken JSON: it must come back unchanged, which shows
// that neither saving nor reading parses it.
TEST_F(LibraryTest, GetByKeyAnswersEveryColumnAndChangesNothing) {
    auto a = quorix_test::sample_label("Ab3dE5gH9k");
    a.content = "not even JSON {";
    auto id = db::save_label(dir(), a);
    ASSERT_TRUE(id.ok());

    auto first = db::get_label_by_key(dir(), "Ab3dE5gH9k");
    ASSERT_TRUE(first.ok()) << first.error();
    const auto& l = first.value();
    EXPECT_EQ(l.id, id.value());
    EXPECT_EQ(l.name, a.name);
    EXPECT_EQ(l.description, a.description);
    EXPECT_EQ(l.key, a.key);
    EXPECT_EQ(l.width, a.width);
    EXPECT_EQ(l.height, a.height);
    EXPECT_EQ(l.shape_type, a.shape_type);
    EXPECT_EQ(l.margin, a.margin);
    EXPECT_EQ(l.content, a.content);
    EXPECT_EQ(l.thumbnail, a.thumbnail);

    // A second lookup would show a changed time if the first one had touched the row. l still
    // refers into first, which therefore has to stay alive until the comparisons are done.
    auto second = db::get_label_by_key(dir(), "Ab3dE5gH9k");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().updated_at, l.updated_at);
    EXPECT_EQ(second.value().created_at, l.created_at);
}

struct LookupCase {
    const char* name;
    std::string key;
    friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class KeyLookup : public LibraryTest, public testing::WithParamInterface<LookupCase> {};

// Each case differs from the stored key in one respect, and all must miss. Unlike the search, this
// lookup neither folds case nor trims blanks, and it takes a percent sign literally: as a LIKE
// pattern, "Ab3d%" would have found the row.
TEST_P(KeyLookup, ComparesTheKeyByteForByte) {
    add("design", "", "Ab3dE5gH9k", "2024-03-01T12:00:00+00:00");
    auto r = db::get_label_by_key(dir(), GetParam().key);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Label not found");
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyLookup,
                         testing::Values(LookupCase{"lower_case", "ab3de5gh9k"}, LookupCase{"upper_case", "AB3DE5GH9K"},
                                         LookupCase{"leading_blank", " Ab3dE5gH9k"},
                                         LookupCase{"trailing_blank", "Ab3dE5gH9k "}, LookupCase{"empty", ""},
                                         LookupCase{"longer", "Ab3dE5gH9kX"}, LookupCase{"shorter", "Ab3dE5gH9"},
                                         LookupCase{"percent_is_no_wildcard", "Ab3d%"}),
                         [](const auto& info) { return info.param.name; });

struct FallbackCase {
    const char* name;
    // Used in an UPDATE without a WHERE clause, which is enough because the test stores a single
    // row.
    const char* damage;
    const char* shape_type;
    double margin;
    friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }
};

class ByKeyFallback : public LibraryTest, public testing::WithParamInterface<FallbackCase> {};

// Only the lookup by key is tested here. An unreadable shape type or margin is replaced by a
// default, and the call still succeeds.
TEST_P(ByKeyFallback, ShapeTypeAndMarginHaveDefaults) {
    add("design", "", "KEY000000A", "2024-03-01T12:00:00+00:00");
    exec(std::string("UPDATE labels SET ") + GetParam().damage);
    auto r = db::get_label_by_key(dir(), "KEY000000A");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().shape_type, GetParam().shape_type);
    EXPECT_EQ(r.value().margin, GetParam().margin);
}

// A shape type of the wrong storage type or with invalid UTF-8 reads as "rectangle", and a margin
// that is not a number reads as 0. Readable text is not checked against known shapes, so "oval"
// passes through together with its margin of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByKeyFallback,
    testing::Values(FallbackCase{"circle", "shape_type = 'circle'", "circle", 0},
                    FallbackCase{"other_text_passes", "shape_type = 'oval', margin = 2", "oval", 2},
                    FallbackCase{"shape_blob", "shape_type = x'00'", "rectangle", 0},
                    FallbackCase{"shape_not_utf8", "shape_type = CAST(x'c0af' AS TEXT)", "rectangle", 0},
                    FallbackCase{"margin_text", "margin = 'wide'", "rectangle", 0},
                    FallbackCase{"margin_blob", "margin = x'01'", "rectangle", 0}),
    [](const auto& info) { return info.param.name; });

// The counterpart to the defaults above: content has no fallback, so a BLOB there fails the whole
// lookup, whatever its bytes are.
TEST_F(LibraryTest, GetByKeyFailsOnOtherUnreadableColumns) {
    add("design", "", "KEY000000A", "2024-03-01T12:00:00+00:00");
    exec("UPDATE labels SET content = x'7b7d'");
    auto r = db::get_label_by_key(dir(), "KEY000000A");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "column 8 (content): expected TEXT, found BLOB");
}

} // namespace
