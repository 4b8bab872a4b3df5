// Saving, updating and deleting: what reaches the file, and what must not.

#include <regex>

#include <gtest/gtest.h>

#include "database_support.h"
#include "store/database.h"

namespace {

namespace db = quorix_lib::database;
using quorix_test::sample_label;
using quorix_test::StoreTest;

// The flag chooses which half of the test runs: a valid key must be stored unchanged, any other
// must be refused with no row written.
struct KeyCase {
    const char* name;
    std::string key;
    bool valid;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeyRule : public StoreTest, public testing::WithParamInterface<KeyCase> {};

// A refused key must leave the table empty, yet the file exists by then, so a rejected save can
// still be what creates the library.
TEST_P(KeyRule, StoresOnlyTenAsciiCharacters) {
    auto id = db::save_label(dir(), sample_label(GetParam().key));
    if (GetParam().valid) {
        ASSERT_TRUE(id.ok()) << id.error();
        EXPECT_EQ(query_one("SELECT key FROM labels"), GetParam().key);
    } else {
        ASSERT_FALSE(id.ok());
        EXPECT_EQ(id.error(), "Invalid key: must be 10 ASCII characters");
        EXPECT_EQ(query_one("SELECT count(*) FROM labels"), "0");
        // The schema step ran before the key was looked at.
        EXPECT_TRUE(std::filesystem::is_regular_file(file()));
    }
}

// The two accented cases guard against counting the wrong thing. Nine letters plus an accented one
// are 10 characters in 11 bytes, which a count of characters alone would accept; eight plus one
// are 9 characters in 10 bytes, which a count of bytes alone would accept. Blanks, control
// characters and quotes are allowed because they are ASCII.
INSTANTIATE_TEST_SUITE_P(Cases, KeyRule,
                         testing::Values(KeyCase{"letters_digits", "aB3dE5gH9k", true},
                                         KeyCase{"ten_blanks", "          ", true},
                                         KeyCase{"punctuation_and_controls", "a-b_\t\x01%'\";", true},
                                         KeyCase{"nine", "abcdefghi", false}, KeyCase{"eleven", "abcdefghijk", false},
                                         KeyCase{"empty", "", false},
                                         KeyCase{"ten_chars_one_accented", "abcdefghi\xc3\xa9", false}, // 11 bytes
                                         KeyCase{"ten_bytes_not_ascii", "abcdefgh\xc3\xa9", false}),    // 9 characters
                         [](const auto& info) { return info.param.name; });

// Uses values that a helpful store might tidy up: outer blanks, empty texts, a negative height, an
// unusual shape and a NUL inside the content. Each is checked in the file by SQL, and the content
// also through the store's own reader.
TEST_F(StoreTest, SaveStoresEveryValueExactlyAsReceived) {
    auto a = sample_label("KEY0000001", "  Ünïcode name  ");
    a.description = "";
    a.thumbnail = "";
    a.width = 60;    // integral, still a real
    a.height = -2.5; // not checked natively
    a.margin = 0.125;
    a.shape_type = "oval";
    // The length must be given, or the string would stop at the NUL after eight bytes. All 11
    // count: the braces, the quotes, the colon, t, a, NUL and b.
    a.content = std::string("{\"t\":\"a\0b\"}", 11); // a JSON \u0000 arrives as a real NUL byte
    auto id = db::save_label(dir(), a);
    ASSERT_TRUE(id.ok()) << id.error();

    // Description and thumbnail are empty, so three separators stand side by side. A NULL in
    // either would turn the whole concatenation into NULL.
    EXPECT_EQ(query_one("SELECT name || '|' || description || '|' || thumbnail || '|' || shape_type FROM labels"),
              "  Ünïcode name  |||oval");
    // typeof tells an empty text from NULL and a real from an integer, which the joined values
    // alone would not show for a width of 60.
    EXPECT_EQ(query_one("SELECT typeof(description) || typeof(thumbnail) || typeof(width) || typeof(height) || "
                        "typeof(margin) FROM labels"),
              "texttextrealrealreal");
    // quote() writes a real with its decimal point, so 60 appears as 60.0. The three numbers have
    // exact binary forms, so no rounding can disturb the comparison.
    EXPECT_EQ(query_one("SELECT quote(width) || ' ' || quote(height) || ' ' || quote(margin) FROM labels"),
              "60.0 -2.5 0.125");
    // Measured as a BLOB because length() of a text would stop at the NUL.
    EXPECT_EQ(query_one("SELECT length(CAST(content AS BLOB)) FROM labels"), "11");

    auto back = db::get_label_by_key(dir(), "KEY0000001");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value().content, a.content);
    EXPECT_EQ(back.value().id, id.value());
    // A new design carries the same stamp twice; only an update moves them apart.
    EXPECT_EQ(back.value().created_at, back.value().updated_at);
    EXPECT_TRUE(std::regex_match(back.value().created_at, std::regex(quorix_test::kTimestampPattern)))
        << back.value().created_at;
}

TEST_F(StoreTest, DuplicateKeyIsRefusedAndTheStoredRowKept) {
    ASSERT_TRUE(db::save_label(dir(), sample_label("SAMEKEY001", "first")).ok());
    auto second = db::save_label(dir(), sample_label("SAMEKEY001", "second"));
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "DB insert error: UNIQUE constraint failed: labels.key");
    // The first row must survive: a save that replaced on conflict would leave "second" here.
    EXPECT_EQ(query("SELECT name FROM labels"), (std::vector<std::string>{"first"}));
}

// Without AUTOINCREMENT SQLite could hand out the id of a deleted newest row again. With ids 1 and
// 2 and 2 deleted, the third save must get 3, so an old id never points at a different design.
TEST_F(StoreTest, IdsKeepGrowingAfterTheNewestIsDeleted) {
    auto first = db::save_label(dir(), sample_label("KEY0000001"));
    auto second = db::save_label(dir(), sample_label("KEY0000002"));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_GT(second.value(), first.value());
    ASSERT_TRUE(db::delete_label(dir(), second.value()).ok());
    auto third = db::save_label(dir(), sample_label("KEY0000003"));
    ASSERT_TRUE(third.ok());
    EXPECT_GT(third.value(), second.value());
}

TEST_F(StoreTest, UpdateRewritesTheDesignButNotItsKeyOrCreationTime) {
    auto id = db::save_label(dir(), sample_label("KEY0000001", "before"));
    ASSERT_TRUE(id.ok());
    // Read before the update, to have both stamps for comparison afterwards.
    auto saved = db::get_label_by_key(dir(), "KEY0000001").value();

    quorix_lib::UpdateLabelArgs u;
    u.id = id.value();
    u.name = "after";
    u.description = "new words";
    u.width = 100;
    u.height = 50.5;
    u.shape_type = "circle";
    u.margin = 3;
    u.content = "[]";
    u.thumbnail = "";
    ASSERT_TRUE(db::update_label(dir(), u).ok());

    // Looked up by the old key, so finding the row already shows that the update left the key
    // alone.
    auto now = db::get_label_by_key(dir(), "KEY0000001");
    ASSERT_TRUE(now.ok()) << now.error();
    const auto& l = now.value();
    EXPECT_EQ(l.id, id.value());
    EXPECT_EQ(l.name, "after");
    EXPECT_EQ(l.description, "new words");
    // Exact comparison works because 100, 50.5 and 3 have exact binary forms.
    EXPECT_EQ(l.width, 100);
    EXPECT_EQ(l.height, 50.5);
    EXPECT_EQ(l.shape_type, "circle");
    EXPECT_EQ(l.margin, 3);
    EXPECT_EQ(l.content, "[]");
    EXPECT_EQ(l.thumbnail, "");
    EXPECT_EQ(l.created_at, saved.created_at);
    EXPECT_NE(l.updated_at, saved.updated_at);
    EXPECT_TRUE(std::regex_match(l.updated_at, std::regex(quorix_test::kTimestampPattern))) << l.updated_at;
}

// A design deleted in the meantime (or never stored) must not be "saved" by an update that stores nothing.
TEST_F(StoreTest, UpdateOfAMissingDesignFailsAndChangesNothing) {
    auto id = db::save_label(dir(), sample_label("KEY0000001", "kept"));
    auto gone = db::save_label(dir(), sample_label("KEY0000002", "gone"));
    ASSERT_TRUE(id.ok() && gone.ok());
    ASSERT_TRUE(db::delete_label(dir(), gone.value()).ok());

    // Covers an id that was once in use, the values just below the first id, and the largest an id
    // can be. None may fall through to the row that is still there.
    for (std::int64_t missing : {gone.value(), std::int64_t{0}, std::int64_t{-1}, std::int64_t{INT64_MAX}}) {
        quorix_lib::UpdateLabelArgs u;
        u.id = missing;
        u.name = "overwritten";
        auto r = db::update_label(dir(), u);
        ASSERT_FALSE(r.ok()) << missing;
        EXPECT_EQ(r.error(), "DB update error: Label not found");
    }
    // The name shows that no failed update touched the remaining row, and the single entry that
    // none of them inserted a new one.
    EXPECT_EQ(query("SELECT name FROM labels"), (std::vector<std::string>{"kept"}));
}

// Deleting is repeatable: an id that matches no row counts as success, unlike an update, which
// reports it. The last check makes sure that the tolerated calls removed nothing else.
TEST_F(StoreTest, DeleteRemovesOneRowAndToleratesMissingIds) {
    auto a = db::save_label(dir(), sample_label("KEY0000001", "a"));
    auto b = db::save_label(dir(), sample_label("KEY0000002", "b"));
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_TRUE(db::delete_label(dir(), a.value()).ok());
    EXPECT_TRUE(db::delete_label(dir(), a.value()).ok()); // twice
    EXPECT_TRUE(db::delete_label(dir(), 987654).ok());    // never existed
    EXPECT_EQ(query("SELECT name FROM labels"), (std::vector<std::string>{"b"}));
}

} // namespace
