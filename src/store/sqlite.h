#pragma once

// A small RAII layer over libsqlite3: a connection and its prepared statements. Both release their
// handle in the destructor, so every return path closes what it opened. SQL text is always fixed; values
// only ever travel as bound parameters.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorix_lib::sqlite {

class Statement;

class Connection {
  public:
    // Read-write, created when missing, URI names allowed, no per-connection mutex (a connection stays
    // on the thread that opened it); extended result codes on and a 5,000 ms busy timeout.
    static Result<Connection> open(const std::filesystem::path& file);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // One statement without parameters, stepped to its end. Fails with SQLite's message.
    Result<void> execute(std::string_view sql);

    // Fails with SQLite's message.
    Result<Statement> prepare(std::string_view sql);

    std::int64_t last_insert_rowid() const;
    // Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    std::int64_t changes() const;
    // SQLite's message for the most recent failure on this connection.
    std::string error_message() const;

  private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as ?1, ?2, ... in the SQL text.
    Result<void> bind(int index, std::int64_t value);
    Result<void> bind(int index, double value);
    Result<void> bind(int index, std::string_view text);

    // true: a row is ready to read; false: the statement has run to its end.
    Result<bool> step();

    // Column readers of the current row (index from 0). Each insists on the storage class it names and
    // answers a text naming the column and the mismatch otherwise.
    Result<std::int64_t> column_int64(int index) const;
    Result<std::int32_t> column_int32(int index) const;
    // INTEGER or REAL; an integer is converted.
    Result<double> column_double(int index) const;
    // TEXT holding valid UTF-8 only (common/utf8.h).
    Result<std::string> column_text(int index) const;
    bool column_is_null(int index) const;

  private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Err failure() const;
    Err mismatch(int index, const char* expected) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace quorix_lib::sqlite
