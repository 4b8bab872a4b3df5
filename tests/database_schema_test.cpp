// Where the file lies, what schema it gets, and how files in other states are migrated or refused.

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "database_support.h"
#include "store/database.h"

namespace {

namespace db = quorix_lib::database;
using quorix_test::StoreTest;
namespace fs = std::filesystem;

// Drains the whole stream in one go, so embedded newlines and NUL bytes are kept. A path that
// cannot be opened gives an empty string and no error, just as an empty file does; the caller's
// next check has to notice it.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every command once, in a fixed order: "ok" or its error text.
std::vector<std::string> all_commands(const fs::path& dir) {
    // Generic because the commands answer with results of different value types; only ok() and
    // error() are common ground here.
    auto text = [](const auto& r) -> std::string { return r.ok() ? "ok" : r.error(); };
    // Apart from the id, the update carries only the default values of its fields.
    quorix_lib::UpdateLabelArgs update;
    update.id = 1;
    // A braced list is evaluated left to right, so the order is guaranteed. On an empty library
    // the save takes id 1, the update changes that row and the delete removes it, so the two
    // lookups at the end run against a table without it.
    return {
        text(db::save_label(dir, quorix_test::sample_label("NEWKEY0001"))),
        text(db::update_label(dir, update)),
        text(db::delete_label(dir, 1)),
        text(db::list_labels(dir, quorix_test::page_of(std::nullopt, 16, 0))),
        text(db::get_label(dir, 1)),
        text(db::get_label_by_key(dir, "OLDKEY0001")),
    };
}

// Starts with a listing, a command that only reads, to show that any first command sets the store
// up. The schema is then compared object by object with what SQLite recorded.
TEST_F(StoreTest, FirstCommandCreatesFolderFileAndSchemaVersionOne) {
    ASSERT_FALSE(fs::exists(dir()));
    auto page = db::list_labels(dir(), quorix_test::page_of(std::nullopt, 16, 0));
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_TRUE(page.value().rows.empty());
    EXPECT_EQ(page.value().total, 0);
    ASSERT_TRUE(fs::is_regular_file(file()));

    // The name filter hides SQLite's own objects: the sqlite_sequence table that AUTOINCREMENT
    // brings and the automatic index behind the UNIQUE key. What remains must be exactly these
    // four, so an object added to the schema has to be added here too.
    EXPECT_EQ(query("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"),
              (std::vector<std::string>{"table db_version", "index idx_labels_created", "index idx_labels_key",
                                        "table labels"}));
    // SQLite keeps the text of a CREATE statement, line breaks and indentation included, so this
    // comparison fails even when only the layout of the store's SQL changes.
    EXPECT_EQ(query_one("SELECT sql FROM sqlite_master WHERE name = 'labels'"),
              "CREATE TABLE labels (\n"
              "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
              "    name TEXT NOT NULL,\n"
              "    description TEXT,\n"
              "    key TEXT NOT NULL UNIQUE,\n"
              "    width REAL NOT NULL,\n"
              "    height REAL NOT NULL,\n"
              "    shape_type TEXT NOT NULL DEFAULT 'rectangle',\n"
              "    margin REAL NOT NULL DEFAULT 0,\n"
              "    content TEXT NOT NULL,\n"
              "    thumbnail TEXT NOT NULL,\n"
              "    created_at TEXT NOT NULL,\n"
              "    updated_at TEXT NOT NULL\n"
              ")");
    EXPECT_EQ(query_one("SELECT sql FROM sqlite_master WHERE name = 'db_version'"),
              "CREATE TABLE db_version (\n"
              "    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
              "    version INTEGER NOT NULL,\n"
              "    updated_at TEXT NOT NULL\n"
              ")");
    EXPECT_EQ(query_one("SELECT sql FROM sqlite_master WHERE name = 'idx_labels_key'"),
              "CREATE INDEX idx_labels_key ON labels(key)");
    // An index on an expression: SQLite uses it only for queries that write datetime(created_at)
    // the same way, so the ordering in the listing and this text must change together.
    EXPECT_EQ(query_one("SELECT sql FROM sqlite_master WHERE name = 'idx_labels_created'"),
              "CREATE INDEX idx_labels_created ON labels(datetime(created_at) DESC, id DESC)");
    EXPECT_EQ(query_one("SELECT id || '|' || version FROM db_version"), "1|1");
    const std::string stamp = query_one("SELECT updated_at FROM db_version");
    // The stamp is the moment of the run, so only its form can be checked.
    EXPECT_TRUE(std::regex_match(stamp, std::regex(quorix_test::kTimestampPattern))) << stamp;
}

// The marker text put in updated_at is not a timestamp, so a later command that rewrote the row,
// even with the same version, would replace it and show up.
TEST_F(StoreTest, LaterCommandsWriteNothingToTheVersionTable) {
    init();
    exec("UPDATE db_version SET updated_at = 'first call'");
    // The answers do not matter here, only that each command has run against the file.
    for (const auto& result : all_commands(dir())) (void)result;
    EXPECT_EQ(query("SELECT id || '|' || version || '|' || updated_at FROM db_version"),
              (std::vector<std::string>{"1|1|first call"}));
}

TEST_F(StoreTest, OpenDatabaseAnswersThePathOfTheFile) {
    auto path = db::open_database(dir());
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(path.value(), file());
}

// A library from before the version table, with and without a version-0 row: migration 1 keeps the rows,
// adds the missing index and records version 1.
class Unversioned : public StoreTest, public testing::WithParamInterface<bool> {};

// Both starting states must end the same way. The labels table already exists with rows in it, so
// the migration has to work around it instead of creating it afresh.
TEST_P(Unversioned, MigratesToVersionOneKeepingTheDesigns) {
    // SQLite creates a missing file but not a missing folder, and no store command has run yet to
    // make it.
    fs::create_directories(dir());
    exec(read_file(fs::path(QUORIX_STORE_FIXTURES) / "library_without_version.sql"));
    // The true case adds a row with version 0, so the migration meets an existing version table
    // and must change its row to 1; in the false case it has to create both.
    if (GetParam())
        exec("CREATE TABLE db_version (id INTEGER PRIMARY KEY CHECK (id = 1), version INTEGER NOT NULL, "
             "updated_at TEXT NOT NULL); INSERT INTO db_version VALUES (1, 0, 'long ago')");

    auto page = db::list_labels(dir(), quorix_test::page_of(std::nullopt, 16, 0));
    ASSERT_TRUE(page.ok()) << page.error();
    // Asserted, not just expected, because the next lines index rows 0 and 1.
    ASSERT_EQ(page.value().total, 2);
    EXPECT_EQ(page.value().rows[0].key, "OLDKEY0002");
    EXPECT_EQ(page.value().rows[1].name, "Old price tag");
    EXPECT_EQ(query_one("SELECT version FROM db_version WHERE id = 1"), "1");
    EXPECT_EQ(query_one("SELECT count(*) FROM sqlite_master WHERE name = 'idx_labels_key'"), "1");
}

// Bool() supplies false and true, and the lambda turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(States, Unversioned, testing::Bool(),
                         [](const auto& info) { return info.param ? "version_row_0" : "no_version_row"; });

// Stored versions the migration cannot start from, or that it leaves alone.
struct VersionCase {
    // Becomes the last part of the test's name, so it must be unique within the list and made of
    // letters, digits and underscores.
    const char* name;
    const char* stored;   // SQL value put in db_version.version
    const char* expected; // error of every command, or "" when they work
    // GoogleTest finds this friend by argument lookup and prints the case's name where it would
    // otherwise dump the raw bytes of the struct.
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class StoredVersion : public StoreTest, public testing::WithParamInterface<VersionCase> {};

// Sets up a current file, overwrites its version, and then checks two things: how the commands
// answer, and that the version row is left alone whether they run or are refused.
TEST_P(StoredVersion, DecidesWhetherCommandsRun) {
    init();
    // The value is pasted in as SQL, so it brings its own quotes. The column's INTEGER affinity
    // cannot convert 'one' or 1.5 without loss, so they stay TEXT and REAL and reach the reader as
    // such.
    exec(std::string("UPDATE db_version SET version = ") + GetParam().stored + ", updated_at = 'set by test'");
    // quote() keeps the storage class visible: a text value comes back in quotes and a number
    // without them, so a silent conversion would also count as a change.
    const std::string before = query_one("SELECT quote(version) || updated_at FROM db_version");

    auto results = all_commands(dir());
    const std::string expected = GetParam().expected;
    if (expected.empty()) {
        EXPECT_EQ(results[0], "ok"); // the save
        EXPECT_EQ(results[3], "ok"); // the listing
    } else {
        // Only the start of each answer is compared. An answer shorter than the expected text,
        // such as "ok", is taken whole by substr and still differs.
        for (const auto& r : results) EXPECT_EQ(r.substr(0, expected.size()), expected) << r;
        EXPECT_EQ(query_one("SELECT count(*) FROM labels"), "0");
    }
    // Holds for both branches: a newer version is not lowered to 1, and a refused one is not
    // repaired.
    EXPECT_EQ(query_one("SELECT quote(version) || updated_at FROM db_version"), before);
}

// The number in the message is the migration that would come next, the stored version plus one: -1
// gives 0, -5 gives -4. 4294967297 is 2^32 + 1, which would pass for version 1 if it were cut to
// 32 bits, so it shows that the range is checked first.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredVersion,
    testing::Values(VersionCase{"newer", "2", ""}, VersionCase{"much_newer", "2147483647", ""},
                    VersionCase{"minus_one", "-1", "DB init error: Unknown migration version: 0"},
                    VersionCase{"minus_five", "-5", "DB init error: Unknown migration version: -4"},
                    VersionCase{"lowest", "-2147483648", "DB init error: Unknown migration version: -2147483647"},
                    VersionCase{"word", "'one'",
                                "DB init error: get version value failed: column 0 (version): expected INTEGER, "
                                "found TEXT"},
                    VersionCase{"beyond_32_bits", "4294967297",
                                "DB init error: get version value failed: column 0 (version): integer 4294967297 "
                                "does not fit in 32 bits"},
                    VersionCase{"real", "1.5",
                                "DB init error: get version value failed: column 0 (version): expected INTEGER, "
                                "found REAL"}),
    [](const auto& info) { return info.param.name; });

// A library written before the order index: it gains the index, keeps its version row and its designs, and
// the listing reads its page through the index instead of sorting the whole table.
TEST_F(StoreTest, VersionOneFileGainsTheOrderIndexUnchangedOtherwise) {
    init();
    ASSERT_TRUE(db::save_label(dir(), quorix_test::sample_label("OLDKEY0001")).ok());
    // Takes the file back to its state before the index, and marks the version row so that
    // rewriting it would be noticed.
    exec("DROP INDEX idx_labels_created; UPDATE db_version SET updated_at = 'recorded long ago'");

    // The keyword occurs in the description that sample_label() fills in, so the one saved row
    // must be found.
    auto page = db::list_labels(dir(), quorix_test::page_of(std::string("fragile"), 16, 0));
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_EQ(page.value().total, 1);
    EXPECT_EQ(query_one("SELECT count(*) FROM sqlite_master WHERE name = 'idx_labels_created'"), "1");
    EXPECT_EQ(query_one("SELECT version || ' ' || updated_at FROM db_version"), "1 recorded long ago");
    // The listing's two shapes, without and with a keyword filter. The filter cannot use an index
    // itself, but it must not push SQLite into sorting either.
    for (const char* where : {"", "WHERE name LIKE '%a%' OR description LIKE '%a%' "}) {
        const std::string sql = std::string("EXPLAIN QUERY PLAN SELECT id FROM labels ") + where +
                                "ORDER BY datetime(created_at) DESC, id DESC LIMIT 16";
        // Opened directly because query() returns just the first column, while the plan's readable
        // text stands in the last.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &raw), SQLITE_OK);
        std::string plan;
        // The unary plus turns the lambda into the plain function pointer that the C interface
        // takes. It can capture nothing, so the output string travels through the void pointer.
        sqlite3_exec(
            raw, sql.c_str(),
            +[](void* out, int columns, char** values, char**) {
                *static_cast<std::string*>(out) += std::string(values[columns - 1]) + "\n";
                // Any other value would make sqlite3_exec stop with an abort.
                return 0;
            },
            &plan, nullptr);
        sqlite3_close(raw);
        EXPECT_NE(plan.find("INDEX idx_labels_created"), std::string::npos) << plan;
        // SQLite names a temporary B-tree in the plan when it has to sort, so its absence shows
        // that the rows already come out of the index in order.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
}

// A newer version's file is used as it stands: not even the index is added.
TEST_F(StoreTest, NewerVersionFileGetsNoOrderIndex) {
    init();
    // With version 1 the next listing would put the index back; raising the version to 2 is the
    // only difference from that case.
    exec("DROP INDEX idx_labels_created; UPDATE db_version SET version = 2");
    ASSERT_TRUE(db::list_labels(dir(), quorix_test::page_of(std::nullopt, 16, 0)).ok());
    EXPECT_EQ(query_one("SELECT count(*) FROM sqlite_master WHERE name = 'idx_labels_created'"), "0");
}

// The schema step runs once for a file while it stays as this process left it; a file deleted, replaced or
// rewritten meanwhile is brought to the schema again before the next command, so that command works.
struct ChangedFileCase {
    const char* name;
    // A plain function pointer, so the cases must be lambdas without captures. It gets the live
    // library first and the older one beside it second; a case may ignore the second.
    void (*change)(const fs::path& file, const fs::path& spare);
    friend void PrintTo(const ChangedFileCase& c, std::ostream* os) { *os << c.name; }
};

class ChangedFile : public StoreTest, public testing::WithParamInterface<ChangedFileCase> {};

TEST_P(ChangedFile, IsBroughtToTheSchemaBeforeTheNextCommand) {
    // These two commands make the process run its schema step and settle on the file. Without them
    // the save after the change would be the first command and would run the step anyway, proving
    // nothing.
    ASSERT_TRUE(db::save_label(dir(), quorix_test::sample_label("FIRST00001")).ok());
    ASSERT_TRUE(db::list_labels(dir(), quorix_test::page_of(std::nullopt, 16, 0)).ok());

    // A library from before the version table, made beside the file.
    const fs::path spare = dir() / "spare.db";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(spare.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, read_file(fs::path(QUORIX_STORE_FIXTURES) / "library_without_version.sql").c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the change, so the file is renamed or copied while no connection holds it.
    sqlite3_close(raw);
    GetParam().change(file(), spare);

    auto saved = db::save_label(dir(), quorix_test::sample_label("AFTER00001"));
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_TRUE(db::get_label_by_key(dir(), "AFTER00001").ok());
    EXPECT_EQ(query_one("SELECT version FROM db_version WHERE id = 1"), "1");
    EXPECT_EQ(query_one("SELECT count(*) FROM sqlite_master WHERE name IN ('idx_labels_key', 'idx_labels_created')"),
              "2");
}

// The cases differ in what gives the change away. Deleting leaves no file, renaming puts another
// file under the name, and overwriting keeps the file but changes its contents. An emptied file
// has zero bytes, which SQLite takes for a new, empty database.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedFile,
    testing::Values(ChangedFileCase{"deleted", [](const fs::path& file, const fs::path&) { fs::remove(file); }},
                    ChangedFileCase{"replaced_by_rename",
                                    [](const fs::path& file, const fs::path& spare) { fs::rename(spare, file); }},
                    // Copied over in place: the same file, its contents those of the older library.
                    ChangedFileCase{"overwritten_in_place",
                                    [](const fs::path& file, const fs::path& spare) {
                                        const std::string bytes = read_file(spare);
                                        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
                                    }},
                    ChangedFileCase{"emptied", [](const fs::path& file,
                                                  const fs::path&) { std::ofstream(file, std::ios::trunc); }}),
    [](const auto& info) { return info.param.name; });

// Another program's change of the version is seen by the next command, as when every command ran the step.
TEST_F(StoreTest, VersionChangedByAnotherProgramIsSeenByTheNextCommand) {
    // Creates the file at version 1 and lets this process run its schema step, so the edit that
    // follows comes from outside.
    ASSERT_TRUE(db::list_labels(dir(), quorix_test::page_of(std::nullopt, 16, 0)).ok());
    exec("UPDATE db_version SET version = -1");
    auto page = db::list_labels(dir(), quorix_test::page_of(std::nullopt, 16, 0));
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error(), "DB init error: Unknown migration version: 0");
}

TEST_F(StoreTest, FileThatIsNotADatabaseFailsEveryCommand) {
    fs::create_directories(dir());
    fs::copy_file(fs::path(QUORIX_STORE_FIXTURES) / "not_a_database.db", file());
    // SQLite opens a file without reading it, so the wrong contents are noticed only by the first
    // statement that needs them. That is why the error names the version table and not the
    // opening.
    for (const auto& r : all_commands(dir()))
        EXPECT_EQ(r, "DB init error: create db_version table failed: file is not a database");
    // The file is left as it was.
    EXPECT_EQ(read_file(file()), read_file(fs::path(QUORIX_STORE_FIXTURES) / "not_a_database.db"));
}

// The version row alone decides whether the table is created: it still says 1, so migration 1 does
// not run again. The schema step itself succeeds, and each command then fails on its own SQL, the
// writes with their prefix and the reads with SQLite's bare message.
TEST_F(StoreTest, MissingLabelsTableIsNotRecreatedAtVersionOne) {
    init();
    exec("DROP TABLE labels");
    EXPECT_EQ(
        all_commands(dir()),
        (std::vector<std::string>{"DB insert error: no such table: labels", "DB update error: no such table: labels",
                                  "DB delete error: no such table: labels", "no such table: labels",
                                  "no such table: labels", "no such table: labels"}));
}

TEST_F(StoreTest, FolderThatCannotBeCreatedFailsTheInitialisation) {
    fs::create_directories(dir().parent_path());
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the store looks at the path.
    std::ofstream(dir()) << "a file where the folder should be";
    auto r = db::save_label(dir(), quorix_test::sample_label("NEWKEY0001"));
    ASSERT_FALSE(r.ok());
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(r.error().rfind("DB init error: open db failed: ", 0), 0u) << r.error();
}

} // namespace
