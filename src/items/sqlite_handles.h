#pragma once
// Move-only owners of SQLite's handles, and the few calls the item store makes through them.
// A handle is used by one thread at a time; the store serialises its callers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace orvik::items {

class database {
public:
    database() = default;
    // Opens (creating, with `create`) the file at `path`; ":memory:" for a database in
    // memory. A failed open leaves no handle; error() says why.
    static database open(const std::string& path, bool create);
    // Opens the file only to read it, as a file nobody changes meanwhile: for a file the
    // program may not write, whose write-ahead log index cannot be made either.
    static database open_immutable(const std::string& path);
    ~database();
    database(database&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    database& operator=(database&& other) noexcept;
    database(const database&) = delete;
    database& operator=(const database&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    sqlite3* get() const { return handle_; }
    // Runs statements without results; the SQLite result code (0 when all worked).
    int exec(const char* sql);
    // The last error's primary result code and text.
    int error_code() const;
    std::string error_text() const;
    int open_error() const { return open_error_; }

private:
    sqlite3* handle_ = nullptr;
    int open_error_ = 0;
};

class statement {
public:
    statement() = default;
    statement(const database& db, std::string_view sql);
    ~statement();
    statement(statement&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    statement& operator=(statement&& other) noexcept;
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }

    // Parameters count from 1. Text is bound without a copy: it must outlive the step.
    statement& bind(int index, std::int64_t value);
    statement& bind(int index, std::string_view text);
    statement& bind_null(int index);
    // True while a row is there to read; false when done or failed (result() says which).
    bool step();
    // SQLite's code of the last step: 100 a row, 101 done, anything else an error.
    int result() const { return result_; }
    bool failed() const { return result_ != 100 && result_ != 101; }
    // Ready for new parameters and another run.
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::string_view text_view(int column) const;
    bool is_null(int column) const;

private:
    sqlite3_stmt* handle_ = nullptr;
    int result_ = 101;
};

// A transaction that rolls back unless committed.
class transaction {
public:
    explicit transaction(database& db);
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;
    bool began() const { return began_; }
    // The result code of COMMIT (0 when it worked).
    int commit();

private:
    database& db_;
    bool began_ = false;
    bool done_ = false;
};

} // namespace orvik::items
