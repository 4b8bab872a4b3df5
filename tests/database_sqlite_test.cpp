// The wrapper's column rules, which decide what a stored row reads back as.

#include "store/sqlite.h"

#include <functional>

#include <gtest/gtest.h>

#include "database_support.h"

namespace {

using quorix_lib::sqlite::Connection;
using quorix_lib::sqlite::Statement;

// One value read with one reader: "ok:<value>" or the reader's error text.
struct ColumnCase {
    const char* name;
    // Pasted into the SELECT as it stands, so the way the literal is written decides the storage
    // class: 7 is INTEGER, '7' would be TEXT.
    const char* sql_value;
    std::function<std::string(const Statement&)> read;
    std::string expected;
    friend void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }
};

// The "ok:" prefix keeps a value apart from an error text, so a single string comparison covers
// both outcomes.
std::string as_text(const Statement& s) {
    auto r = s.column_text(0);
    return r.ok() ? "ok:" + r.value() : r.error();
}
// std::to_string prints a double with six decimals, hence 60.000000 for the integer 60 in the
// expected texts.
std::string as_double(const Statement& s) {
    auto r = s.column_double(0);
    return r.ok() ? "ok:" + std::to_string(r.value()) : r.error();
}
std::string as_int32(const Statement& s) {
    auto r = s.column_int32(0);
    return r.ok() ? "ok:" + std::to_string(r.value()) : r.error();
}
std::string as_int64(const Statement& s) {
    auto r = s.column_int64(0);
    return r.ok() ? "ok:" + std::to_string(r.value()) : r.error();
}

class ColumnRule : public testing::TestWithParam<ColumnCase> {};

// Each case selects a single literal and reads it back, so no table column can convert the value
// on the way.
TEST_P(ColumnRule, InsistsOnTheStorageClass) {
    quorix_test::TempDir tmp;
    auto db = Connection::open(tmp.path() / "t.db");
    ASSERT_TRUE(db.ok()) << db.error();
    // The alias fixes the column name that the error texts show in brackets.
    auto stmt = db.value().prepare(std::string("SELECT ") + GetParam().sql_value + " AS v");
    ASSERT_TRUE(stmt.ok()) << stmt.error();
    auto row = stmt.value().step();
    // A column can be read only while the statement stands on a row, so both the step and the
    // presence of a row are required first.
    ASSERT_TRUE(row.ok() && row.value());
    EXPECT_EQ(GetParam().read(stmt.value()), GetParam().expected);
}

// The rule goes by storage class, not by whether a value could be converted: x'41' is refused as
// text though its byte is a letter, and 1.0 is refused as an integer though it is whole. Only the
// double reader accepts two classes. The byte ff never occurs in UTF-8, and 2147483648 is one more
// than 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnRule,
    testing::Values(
        ColumnCase{"text", "'hello'", as_text, "ok:hello"},
        ColumnCase{"text_from_null", "NULL", as_text, "column 0 (v): expected TEXT, found NULL"},
        ColumnCase{"text_from_integer", "7", as_text, "column 0 (v): expected TEXT, found INTEGER"},
        ColumnCase{"text_from_blob", "x'41'", as_text, "column 0 (v): expected TEXT, found BLOB"},
        ColumnCase{"text_not_utf8", "CAST(x'61ff' AS TEXT)", as_text, "column 0 (v): TEXT is not valid UTF-8"},
        ColumnCase{"double_from_integer", "60", as_double, "ok:60.000000"},
        ColumnCase{"double_from_real", "2.5", as_double, "ok:2.500000"},
        ColumnCase{"double_from_text", "'2.5'", as_double, "column 0 (v): expected INTEGER or REAL, found TEXT"},
        ColumnCase{"double_from_null", "NULL", as_double, "column 0 (v): expected INTEGER or REAL, found NULL"},
        ColumnCase{"int32_max", "2147483647", as_int32, "ok:2147483647"},
        ColumnCase{"int32_min", "-2147483648", as_int32, "ok:-2147483648"},
        ColumnCase{"int32_too_big", "2147483648", as_int32, "column 0 (v): integer 2147483648 does not fit in 32 bits"},
        ColumnCase{"int32_from_real", "1.0", as_int32, "column 0 (v): expected INTEGER, found REAL"},
        ColumnCase{"int64_from_text", "'1'", as_int64, "column 0 (v): expected INTEGER, found TEXT"}),
    [](const auto& info) { return info.param.name; });

TEST(Wrapper, BindsTextWithItsFullLengthAndKeepsItsOwnCopy) {
    quorix_test::TempDir tmp;
    auto db = Connection::open(tmp.path() / "t.db");
    ASSERT_TRUE(db.ok());
    // Both columns use the same parameter, so one bind serves them. The length is taken of a BLOB
    // because SQLite's length() of a text stops at the first NUL.
    auto stmt = db.value().prepare("SELECT ?1, length(CAST(?1 AS BLOB))");
    ASSERT_TRUE(stmt.ok());
    {
        // The explicit length is needed: without it the string would end at the NUL and hold one
        // byte. The five are a, NUL, b and the two bytes of an accented e.
        std::string temporary("a\0b\xc3\xa9", 5);
        ASSERT_TRUE(stmt.value().bind(1, std::string_view(temporary)).ok());
        temporary.assign(5, 'z'); // the bound value must not follow the caller's buffer
    }
    ASSERT_TRUE(stmt.value().step().value());
    EXPECT_EQ(stmt.value().column_text(0).value(), std::string("a\0b\xc3\xa9", 5));
    EXPECT_EQ(stmt.value().column_int64(1).value(), 5);
}

TEST(Wrapper, ReportsSqliteMessagesAndRefusesNulInPath) {
    quorix_test::TempDir tmp;
    auto db = Connection::open(tmp.path() / "t.db");
    ASSERT_TRUE(db.ok());
    // SQLite resolves table names while preparing, so the error comes here and not at the first
    // step.
    auto bad = db.value().prepare("SELECT * FROM missing");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "no such table: missing");

    // SQLite would create a missing file, but not the folder it lies in.
    auto missing_dir = Connection::open(tmp.path() / "absent" / "t.db");
    ASSERT_FALSE(missing_dir.ok());
    EXPECT_EQ(missing_dir.error(), "unable to open database file");

    // A NUL would cut the name short and open another file ("t" here) instead.
    auto nul = Connection::open(tmp.path() / std::string("t\0.db", 5));
    ASSERT_FALSE(nul.ok());
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "t"));
}

TEST(Wrapper, StatementMayOutliveItsConnectionObject) {
    quorix_test::TempDir tmp;
    // Declared outside the block and filled inside it, so the statement is still there when the
    // connection object is destroyed.
    std::optional<Statement> stmt;
    {
        auto db = Connection::open(tmp.path() / "t.db");
        ASSERT_TRUE(db.ok());
        auto s = db.value().prepare("SELECT 1");
        ASSERT_TRUE(s.ok());
        stmt.emplace(std::move(s).value());
    } // the connection is closed lazily once the statement goes
    // Stepping still yields its row, which shows that the statement does not depend on the
    // Connection object.
    EXPECT_TRUE(stmt->step().value());
    stmt.reset();
}

} // namespace
