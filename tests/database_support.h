#pragma once

// Shared pieces of the store's tests: a temporary data folder per test and direct access to the file,
// for setting up rows the commands would never write and for checking what they did write.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "common/records.h"
#include "store/database.h"
#include "store/sqlite.h"

namespace quorix_test {

namespace fs = std::filesystem;

// A fresh folder under the test temp dir, removed with everything in it afterwards.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::path(testing::TempDir()) / "quorix-store-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Each test gets its own data folder; `dir` is where the store keeps data.db.
class StoreTest : public testing::Test {
  protected:
    fs::path dir() const { return tmp_.path() / "quorix"; }
    fs::path file() const { return dir() / "data.db"; }

    // Runs SQL (any number of statements) straight on the file, outside the store; fails the test on error.
    void exec(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
    }

    // The first column of every row of a query, as text (NULL as "<null>", numbers in decimal).
    std::vector<std::string> query(const std::string& sql) const {
        std::vector<std::string> out;
        auto db = quorix_lib::sqlite::Connection::open(file());
        EXPECT_TRUE(db.ok());
        if (!db.ok()) return out;
        auto stmt = db.value().prepare(sql);
        EXPECT_TRUE(stmt.ok()) << sql << ": " << stmt.error();
        if (!stmt.ok()) return out;
        for (;;) {
            auto row = stmt.value().step();
            EXPECT_TRUE(row.ok()) << row.error();
            if (!row.ok() || !row.value()) break;
            const auto& s = stmt.value();
            if (s.column_is_null(0))
                out.push_back("<null>");
            else if (auto i = s.column_int64(0); i.ok())
                out.push_back(std::to_string(i.value()));
            else if (auto t = s.column_text(0); t.ok())
                out.push_back(t.value());
            else
                out.push_back("<" + t.error() + ">");
        }
        return out;
    }

    std::string query_one(const std::string& sql) const {
        auto rows = query(sql);
        return rows.empty() ? "<no row>" : rows.front();
    }

    // Creates the file with the current schema.
    void init() const {
        auto r = quorix_lib::database::open_database(dir());
        ASSERT_TRUE(r.ok()) << r.error();
    }

  private:
    TempDir tmp_;
};

inline quorix_lib::SaveLabelArgs sample_label(std::string key, std::string name = "Shipping label") {
    quorix_lib::SaveLabelArgs a;
    a.name = std::move(name);
    a.description = "fragile handle with care 12345";
    a.key = std::move(key);
    a.width = 60;
    a.height = 30;
    a.shape_type = "rectangle";
    a.margin = 1.5;
    a.content = R"({"attrs":{},"className":"Stage","children":[{"className":"Layer","children":[]}]})";
    a.thumbnail = "data:image/png;base64,iVBORw0KGgo=";
    return a;
}

// Named fields: the record's member order (offset before limit) is not the argument order.
inline quorix_lib::ListLabelsArgs page_of(std::optional<std::string> keyword, std::int64_t limit, std::int64_t offset) {
    quorix_lib::ListLabelsArgs a;
    a.keyword = std::move(keyword);
    a.limit = limit;
    a.offset = offset;
    return a;
}

// RFC 3339 UTC with +00:00 and a 0, 3, 6 or 9 digit fraction.
inline const char* kTimestampPattern =
    R"(^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{3}|\.[0-9]{6}|\.[0-9]{9})?\+00:00$)";

} // namespace quorix_test
