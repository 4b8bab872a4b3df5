#include "store/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "common/paths.h"
#include "common/utf8.h"
#include "store/sqlite.h"
#include "store/utc_clock.h"

namespace quorix_lib::database {

namespace fs = std::filesystem;
using sqlite::Connection;
using sqlite::Statement;

namespace {

constexpr const char* kFileName = "data.db";

constexpr const char* kCreateVersionTable = R"(CREATE TABLE IF NOT EXISTS db_version (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    version INTEGER NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr const char* kCreateLabelsTable = R"(CREATE TABLE IF NOT EXISTS labels (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    key TEXT NOT NULL UNIQUE,
    width REAL NOT NULL,
    height REAL NOT NULL,
    shape_type TEXT NOT NULL DEFAULT 'rectangle',
    margin REAL NOT NULL DEFAULT 0,
    content TEXT NOT NULL,
    thumbnail TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))";

constexpr const char* kCreateKeyIndex = "CREATE INDEX IF NOT EXISTS idx_labels_key ON labels(key)";
// The library's order. created_at lies behind the content and the thumbnail in every row, so without this
// index a page of the newest designs reads every row of the table to the end.
constexpr const char* kCreateOrderIndex =
    "CREATE INDEX IF NOT EXISTS idx_labels_created ON labels(datetime(created_at) DESC, id DESC)";
constexpr const char* kSelectVersion = "SELECT version FROM db_version WHERE id = 1";
constexpr const char* kRecordVersion = "INSERT OR REPLACE INTO db_version (id, version, updated_at) VALUES (1, ?1, ?2)";

constexpr const char* kInsertLabel =
    "INSERT INTO labels (name, description, key, width, height, shape_type, margin, content, thumbnail, "
    "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr const char* kUpdateLabel =
    "UPDATE labels SET name = ?1, description = ?2, width = ?3, height = ?4, shape_type = ?5, margin = ?6, "
    "content = ?7, thumbnail = ?8, updated_at = ?9 WHERE id = ?10";
constexpr const char* kDeleteLabel = "DELETE FROM labels WHERE id = ?1";

constexpr const char* kCountAll = "SELECT COUNT(*) FROM labels";
constexpr const char* kCountMatching = "SELECT COUNT(*) FROM labels WHERE name LIKE ?1 OR description LIKE ?1";
// id breaks ties: datetime() keeps whole seconds only, and designs saved within one second must still page
// in a stable order. The page's rows are chosen by id first, so the large columns are read for those rows
// only, not for every row the ordering passes over.
constexpr const char* kPageAll =
    "SELECT id, name, description, key, width, height, thumbnail, created_at FROM labels WHERE id IN ("
    "SELECT id FROM labels ORDER BY datetime(created_at) DESC, id DESC LIMIT ?1 OFFSET ?2) "
    "ORDER BY datetime(created_at) DESC, id DESC";
constexpr const char* kPageMatching =
    "SELECT id, name, description, key, width, height, thumbnail, created_at FROM labels WHERE id IN ("
    "SELECT id FROM labels WHERE name LIKE ?1 OR description LIKE ?1 "
    "ORDER BY datetime(created_at) DESC, id DESC LIMIT ?2 OFFSET ?3) "
    "ORDER BY datetime(created_at) DESC, id DESC";
constexpr const char* kSelectDetail = "SELECT name, description, key, width, height, content FROM labels WHERE id = ?1";
constexpr const char* kSelectByKey =
    "SELECT id, name, description, key, width, height, shape_type, margin, content, thumbnail, created_at, "
    "updated_at FROM labels WHERE key = ?1";

constexpr const char* kNotFound = "Label not found";

Err prefixed(const char* prefix, const std::string& text) { return Err(prefix + text); }

// Binds the values to ?1, ?2, ... in order; stops at the first failure.
template <class... Values> Result<void> bind_in_order(Statement& stmt, const Values&... values) {
    int index = 0;
    Result<void> result;
    ((result.ok() ? (void)(result = stmt.bind(++index, values)) : (void)0), ...);
    return result;
}

// Prepares, binds and runs one statement that answers no rows.
template <class... Values> Result<void> run(Connection& db, const char* sql, const Values&... values) {
    auto stmt = db.prepare(sql);
    if (!stmt.ok()) return Err(stmt.error());
    if (auto bound = bind_in_order(stmt.value(), values...); !bound.ok()) return bound;
    if (auto done = stmt.value().step(); !done.ok()) return Err(done.error());
    return {};
}

// Prepares and binds a query for one row and steps onto it; no row is "not found".
template <class Value> Result<Statement> find_row(Connection& db, const char* sql, const Value& value) {
    auto stmt = db.prepare(sql);
    if (!stmt.ok()) return Err(stmt.error());
    if (auto bound = stmt.value().bind(1, value); !bound.ok()) return Err(bound.error());
    auto found = stmt.value().step();
    if (!found.ok()) return Err(found.error());
    if (!found.value()) return Err(kNotFound);
    return std::move(stmt).value();
}

// Moves a successful column read into place, or hands the failure on.
template <class T> bool take(Result<T>&& read, T& into, std::string& error) {
    if (!read.ok()) {
        error = read.error();
        return false;
    }
    into = std::move(read).value();
    return true;
}

// The column allows NULL; an empty text stands for it rather than making the row unreadable.
Result<std::string> description_column(const Statement& stmt, int index) {
    if (stmt.column_is_null(index)) return std::string();
    return stmt.column_text(index);
}

Result<std::int32_t> read_stored_version(Connection& db) {
    auto stmt = db.prepare(kSelectVersion);
    if (!stmt.ok()) return prefixed("prepare version query failed: ", stmt.error());
    auto row = stmt.value().step();
    if (!row.ok()) return prefixed("fetch version row failed: ", row.error());
    if (!row.value()) return 0;
    auto version = stmt.value().column_int32(0);
    if (!version.ok()) return prefixed("get version value failed: ", version.error());
    return version.value();
}

Result<void> run_migration(Connection& db, std::int64_t version) {
    if (version == 1) {
        if (auto r = db.execute(kCreateLabelsTable); !r.ok())
            return prefixed("create labels table failed: ", r.error());
        if (auto r = db.execute(kCreateKeyIndex); !r.ok()) return prefixed("create index failed: ", r.error());
        return {};
    }
    return Err("Unknown migration version: " + std::to_string(version));
}

Result<void> record_version(Connection& db, std::int64_t version) {
    if (auto r = run(db, kRecordVersion, version, utc_clock::now_rfc3339()); !r.ok())
        return prefixed("set db version failed: ", r.error());
    return {};
}

// What a command finds at the file: which file it is, its size and times, and SQLite's header, whose change
// counter and schema cookie move with every write made by anyone. The schema step need not run again while
// the file still looks as the last command left it; a file deleted, replaced or written by another program
// looks different and is brought to the schema again before the next command.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::array<char, 100> header{};
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stamp_of(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    FileStamp stamp;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && ::pread(fd, stamp.header.data(), stamp.header.size(), 0) >= 0;
    ::close(fd);
    if (!ok) return std::nullopt;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified_ns = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changed_ns = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

// Files brought to the schema by this process, as each looked after the last command on it.
class PreparedFiles {
  public:
    bool unchanged(const fs::path& file) {
        auto now = stamp_of(file);
        std::lock_guard lock(mutex_);
        auto it = stamps_.find(file);
        return now && it != stamps_.end() && it->second == *now;
    }
    // After the schema step and after this process's own writes, so that only other changes count.
    void remember(const fs::path& file) {
        auto now = stamp_of(file);
        std::lock_guard lock(mutex_);
        if (now)
            stamps_[file] = *now;
        else
            stamps_.erase(file);
    }

  private:
    std::mutex mutex_;
    std::map<fs::path, FileStamp> stamps_;
};

PreparedFiles& prepared_files() {
    static PreparedFiles files;
    return files;
}

// The start of every command: the schema step (unless the file is as this process last left it), then the
// command's own connection.
Result<Connection> connect(const fs::path& data_dir) {
    const fs::path file = data_dir / kFileName;
    if (!prepared_files().unchanged(file)) {
        auto prepared = open_database(data_dir);
        if (!prepared.ok()) return prefixed("DB init error: ", prepared.error());
        prepared_files().remember(file);
    }
    auto db = Connection::open(file);
    if (!db.ok()) return prefixed("DB open error: ", db.error());
    return std::move(db).value();
}

// Forgets this command's own write, so the next command does not take it for somebody else's.
template <class T> T noting_own_write(const fs::path& data_dir, T result) {
    prepared_files().remember(data_dir / kFileName);
    return result;
}

} // namespace

// ---- the schema step ----

Result<fs::path> open_database(const fs::path& data_dir) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) return Err("open db failed: cannot create the folder " + data_dir.string() + ": " + ec.message());
    fs::path file = data_dir / kFileName;

    auto opened = Connection::open(file);
    if (!opened.ok()) return prefixed("open db failed: ", opened.error());
    Connection& db = opened.value();

    if (auto r = db.execute(kCreateVersionTable); !r.ok())
        return prefixed("create db_version table failed: ", r.error());

    auto stored = read_stored_version(db);
    if (!stored.ok()) return Err(stored.error());
    std::int64_t version = stored.value();
    // A newer version is left as it is: its tables are used as they stand.
    while (version < kCurrentSchemaVersion) {
        const std::int64_t next = version + 1;
        if (auto r = run_migration(db, next); !r.ok()) return Err(r.error());
        if (auto r = record_version(db, next); !r.ok()) return Err(r.error());
        version = next;
    }
    // Files of this version gain the order index whenever they lack it; the table is unchanged. Without it
    // the library is slower but whole, so a file on which it cannot be made (its labels table gone, or a
    // created_at that is not a fixed time) is used as it is.
    if (version == kCurrentSchemaVersion) (void)db.execute(kCreateOrderIndex);
    return file;
}

Result<fs::path> open_database() { return open_database(paths::app_data_dir()); }

// ---- writing ----

bool is_valid_key(const std::string& key) {
    if (key.size() != 10) return false;
    for (unsigned char c : key)
        if (c >= 128) return false;
    return true;
}

Result<std::int64_t> save_label(const fs::path& data_dir, const SaveLabelArgs& args) {
    auto db = connect(data_dir);
    if (!db.ok()) return Err(db.error());
    if (!is_valid_key(args.key)) return Err("Invalid key: must be 10 ASCII characters");

    // One reading of the clock for both columns: a new design has never been updated.
    const std::string now = utc_clock::now_rfc3339();
    auto inserted = noting_own_write(data_dir, run(db.value(), kInsertLabel, args.name, args.description, args.key,
                                                   args.width, args.height, args.shape_type, args.margin, args.content,
                                                   args.thumbnail, now, now));
    if (!inserted.ok()) return prefixed("DB insert error: ", inserted.error());
    return db.value().last_insert_rowid();
}

Result<void> update_label(const fs::path& data_dir, const UpdateLabelArgs& args) {
    auto db = connect(data_dir);
    if (!db.ok()) return Err(db.error());

    const std::string now = utc_clock::now_rfc3339();
    auto updated =
        noting_own_write(data_dir, run(db.value(), kUpdateLabel, args.name, args.description, args.width, args.height,
                                       args.shape_type, args.margin, args.content, args.thumbnail, now, args.id));
    if (!updated.ok()) return prefixed("DB update error: ", updated.error());
    // Saving over a design that was deleted meanwhile must not report success while storing nothing.
    if (db.value().changes() == 0) return prefixed("DB update error: ", kNotFound);
    return {};
}

Result<void> delete_label(const fs::path& data_dir, std::int64_t id) {
    auto db = connect(data_dir);
    if (!db.ok()) return Err(db.error());
    if (auto deleted = noting_own_write(data_dir, run(db.value(), kDeleteLabel, id)); !deleted.ok())
        return prefixed("DB delete error: ", deleted.error());
    return {};
}

// ---- reading ----

namespace {

Result<LabelListRow> read_list_row(const Statement& s) {
    LabelListRow row;
    std::string error;
    if (take(s.column_int64(0), row.id, error) && take(s.column_text(1), row.name, error) &&
        take(description_column(s, 2), row.description, error) && take(s.column_text(3), row.key, error) &&
        take(s.column_double(4), row.width, error) && take(s.column_double(5), row.height, error) &&
        take(s.column_text(6), row.thumbnail, error) && take(s.column_text(7), row.created_at, error))
        return row;
    return Err(error);
}

Result<std::int64_t> count_rows(Connection& db, const std::string* pattern) {
    auto stmt = db.prepare(pattern ? kCountMatching : kCountAll);
    if (!stmt.ok()) return Err(stmt.error());
    if (pattern)
        if (auto bound = stmt.value().bind(1, std::string_view(*pattern)); !bound.ok()) return Err(bound.error());
    auto row = stmt.value().step();
    if (!row.ok()) return Err(row.error());
    if (!row.value()) return std::int64_t{0};
    return stmt.value().column_int64(0);
}

} // namespace

Result<LabelListPage> list_labels(const fs::path& data_dir, const ListLabelsArgs& args) {
    auto db = connect(data_dir);
    if (!db.ok()) return Err(db.error());

    // The word goes into the pattern as it is: "%" and "_" in it keep their LIKE meaning.
    std::string pattern;
    if (args.keyword) {
        const std::string_view word = utf8::trim(*args.keyword);
        if (!word.empty()) pattern = "%" + std::string(word) + "%";
    }
    const std::string* search = pattern.empty() ? nullptr : &pattern;

    LabelListPage page;
    auto total = count_rows(db.value(), search);
    if (!total.ok()) return Err(total.error());
    page.total = total.value();

    auto stmt = db.value().prepare(search ? kPageMatching : kPageAll);
    if (!stmt.ok()) return Err(stmt.error());
    Statement& s = stmt.value();
    auto bound =
        search ? bind_in_order(s, *search, args.limit, args.offset) : bind_in_order(s, args.limit, args.offset);
    if (!bound.ok()) return Err(bound.error());
    for (;;) {
        auto more = s.step();
        if (!more.ok()) return Err(more.error());
        if (!more.value()) break;
        auto row = read_list_row(s);
        if (!row.ok()) return Err(row.error());
        page.rows.push_back(std::move(row).value());
    }
    return page;
}

Result<LabelDetailRow> get_label(const fs::path& data_dir, std::int64_t id) {
    auto db = connect(data_dir);
    if (!db.ok()) return Err(db.error());

    auto found = find_row(db.value(), kSelectDetail, id);
    if (!found.ok()) return Err(found.error());
    const Statement& s = found.value();

    LabelDetailRow row;
    std::string error;
    if (take(s.column_text(0), row.name, error) && take(description_column(s, 1), row.description, error) &&
        take(s.column_text(2), row.key, error) && take(s.column_double(3), row.width, error) &&
        take(s.column_double(4), row.height, error) && take(s.column_text(5), row.content, error))
        return row;
    return Err(error);
}

Result<StoredLabel> get_label_by_key(const fs::path& data_dir, const std::string& key) {
    auto db = connect(data_dir);
    if (!db.ok()) return Err(db.error());

    // Bound exactly as received: lookups compare the stored key byte for byte.
    auto found = find_row(db.value(), kSelectByKey, std::string_view(key));
    if (!found.ok()) return Err(found.error());
    const Statement& s = found.value();

    StoredLabel label;
    std::string error;
    if (!(take(s.column_int64(0), label.id, error) && take(s.column_text(1), label.name, error) &&
          take(description_column(s, 2), label.description, error) && take(s.column_text(3), label.key, error) &&
          take(s.column_double(4), label.width, error) && take(s.column_double(5), label.height, error)))
        return Err(error);
    // Files written by older front ends may hold anything here; a design must still open.
    auto shape = s.column_text(6);
    label.shape_type = shape.ok() ? std::move(shape).value() : "rectangle";
    auto margin = s.column_double(7);
    label.margin = margin.ok() ? margin.value() : 0.0;
    if (take(s.column_text(8), label.content, error) && take(s.column_text(9), label.thumbnail, error) &&
        take(s.column_text(10), label.created_at, error) && take(s.column_text(11), label.updated_at, error))
        return label;
    return Err(error);
}

} // namespace quorix_lib::database
