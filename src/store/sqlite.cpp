/*
 * Wraps SQLite handles so that each has one owner and failures travel as Result values, mostly
 * with SQLite's own message. A Connection opens the database and prepares SQL into a Statement;
 * parameters are bound first, then step() moves to a row, and the column readers apply to that row
 * until the next step. A Statement borrows the connection's pointer only to fetch error texts. The
 * readers test the storage class before the value, because SQLite would otherwise convert it
 * silently.
 */
#include "store/sqlite.h"

#include <limits>
#include <utility>

#include <sqlite3.h>

#include "common/utf8.h"

namespace quorix_lib::sqlite {

namespace {

// Milliseconds SQLite keeps retrying a locked database before the call fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

const char* storage_class_name(int type) {
    switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    case SQLITE_NULL: return "NULL";
    }
    return "unknown";
}

} // namespace

// ---- Connection ----

Result<Connection> Connection::open(const std::filesystem::path& file) {
    const std::string& name = file.native();
    // SQLite takes a NUL-terminated name: an embedded NUL would silently open a different file.
    if (name.find('\0') != std::string::npos) return Err("the path contains a NUL byte");

    sqlite3* db = nullptr;
    // SQLITE_OPEN_URI makes a name that starts with "file:" a URI whose query part can set
    // options; other names stay plain paths.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Copied before the close, since the text belongs to the handle. Without a handle, as when
        // memory runs out, only the code can be described.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db); // a handle is usually returned even on failure; NULL is fine here
        return Err(std::move(message));
    }
    // Failures now carry detailed codes such as SQLITE_CONSTRAINT_UNIQUE; ROW and DONE keep their
    // values, so the comparisons in step() still hold.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return Connection(db);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

// Without the self-check, a self-move would close the handle and then keep the dead pointer.
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

// close_v2: should a statement still be alive, the handle is closed once it is finalised instead of
// leaking.
Connection::~Connection() { sqlite3_close_v2(db_); }

Result<void> Connection::execute(std::string_view sql) {
    auto stmt = prepare(sql);
    if (!stmt.ok()) return Err(stmt.error());
    for (;;) {
        auto row = stmt.value().step();
        if (!row.ok()) return Err(row.error());
        if (!row.value()) return {};
    }
}

Result<Statement> Connection::prepare(std::string_view sql) {
    // The length is passed as an int. A negative one would tell SQLite to read up to the first NUL
    // instead.
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return Err("SQL text too long");
    sqlite3_stmt* stmt = nullptr;
    // The explicit length lets the view end without a NUL. The last argument, the unread tail, is
    // not asked for: "SELECT 1; SELECT 2" prepares only the first.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Err(error_message());
    }
    // Empty text or a lone comment compiles to SQLITE_OK with a null statement.
    if (!stmt) return Err("the SQL text holds no statement");
    return Statement(db_, stmt);
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

// Read it right after the write: a SELECT or a schema change leaves the earlier count standing.
std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

std::string Connection::error_message() const { return sqlite3_errmsg(db_); }

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// Call it directly after the failing call; the next call on the same connection may replace the
// message.
Err Statement::failure() const { return Err(sqlite3_errmsg(db_)); }

// Text in a column 2 named dpi gives "column 2 (dpi): expected INTEGER, found TEXT".
Err Statement::mismatch(int index, const char* expected) const {
    const char* name = sqlite3_column_name(stmt_, index);
    return Err("column " + std::to_string(index) + " (" + (name ? name : "?") + "): expected " + expected + ", found " +
               storage_class_name(sqlite3_column_type(stmt_, index)));
}

Result<void> Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return failure();
    return {};
}

Result<void> Statement::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) return failure();
    return {};
}

Result<void> Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT: SQLite keeps its own copy, so the caller's text may go away before the step.
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        return failure();
    return {};
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return failure();
}

Result<std::int64_t> Statement::column_int64(int index) const {
    // Without this test SQLite would read NULL as 0 and the text "12abc" as 12.
    if (sqlite3_column_type(stmt_, index) != SQLITE_INTEGER) return mismatch(index, "INTEGER");
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

Result<std::int32_t> Statement::column_int32(int index) const {
    auto wide = column_int64(index);
    if (!wide.ok()) return Err(wide.error());
    const std::int64_t v = wide.value();
    // 2147483648 is refused here rather than wrapping to -2147483648.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        const char* name = sqlite3_column_name(stmt_, index);
        return Err("column " + std::to_string(index) + " (" + (name ? name : "?") + "): integer " + std::to_string(v) +
                   " does not fit in 32 bits");
    }
    return static_cast<std::int32_t>(v);
}

Result<double> Statement::column_double(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, index);
    // Integers beyond 2^53 may be rounded by this conversion.
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(stmt_, index));
    default: return mismatch(index, "INTEGER or REAL");
    }
}

Result<std::string> Statement::column_text(int index) const {
    if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return mismatch(index, "TEXT");
    // Text first, then its length: fetching the text may convert the encoding, and the byte count
    // must describe the converted form.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index));
    std::string_view text(bytes ? bytes : "", bytes ? size : 0);
    if (!utf8::is_valid(text)) {
        const char* name = sqlite3_column_name(stmt_, index);
        return Err("column " + std::to_string(index) + " (" + (name ? name : "?") + "): TEXT is not valid UTF-8");
    }
    // A copy, because SQLite's buffer lasts only until the next step or the finalise.
    return std::string(text);
}

// A nullable column needs this test before a typed reader, as those answer NULL with an error.
bool Statement::column_is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

} // namespace quorix_lib::sqlite
