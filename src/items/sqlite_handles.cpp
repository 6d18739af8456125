#include "items/sqlite_handles.h"

#include "items/index_text.h"

#include <sqlite3.h>

namespace orvik::items {

database database::open(const std::string& path, bool create) {
    database db;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* handle = nullptr;
    db.open_error_ = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (db.open_error_ != SQLITE_OK) {
        sqlite3_close_v2(handle);
        return db;
    }
    sqlite3_extended_result_codes(handle, 0);
    // The search index's triggers and its view of the items call it.
    add_index_text_function(handle);
    db.handle_ = handle;
    return db;
}

database database::open_immutable(const std::string& path) {
    database db;
    std::string uri = "file:";
    for (const char c : path) {
        // The URI's own characters are escaped.
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char digits[] = "0123456789ABCDEF";
            uri += '%';
            uri += digits[static_cast<unsigned char>(c) >> 4];
            uri += digits[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* handle = nullptr;
    db.open_error_ =
        sqlite3_open_v2(uri.c_str(), &handle,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (db.open_error_ != SQLITE_OK) {
        sqlite3_close_v2(handle);
        return db;
    }
    add_index_text_function(handle);
    db.handle_ = handle;
    return db;
}

database::~database() {
    if (handle_)
        sqlite3_close_v2(handle_);
}

database& database::operator=(database&& other) noexcept {
    if (this != &other) {
        if (handle_)
            sqlite3_close_v2(handle_);
        handle_ = other.handle_;
        open_error_ = other.open_error_;
        other.handle_ = nullptr;
    }
    return *this;
}

int database::exec(const char* sql) {
    if (!handle_)
        return SQLITE_MISUSE;
    return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr);
}

int database::error_code() const {
    return handle_ ? sqlite3_errcode(handle_) & 0xff : open_error_;
}

std::string database::error_text() const {
    return handle_ ? sqlite3_errmsg(handle_) : sqlite3_errstr(open_error_);
}

statement::statement(const database& db, std::string_view sql) {
    if (!db)
        return;
    if (sqlite3_prepare_v3(db.get(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &handle_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(handle_);
        handle_ = nullptr;
    }
}

statement::~statement() {
    sqlite3_finalize(handle_);
}

statement& statement::operator=(statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(handle_);
        handle_ = other.handle_;
        result_ = other.result_;
        other.handle_ = nullptr;
    }
    return *this;
}

statement& statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(handle_, index, value);
    return *this;
}

statement& statement::bind(int index, std::string_view text) {
    sqlite3_bind_text(handle_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    return *this;
}

statement& statement::bind_null(int index) {
    sqlite3_bind_null(handle_, index);
    return *this;
}

bool statement::step() {
    if (!handle_) {
        result_ = SQLITE_MISUSE;
        return false;
    }
    result_ = sqlite3_step(handle_) & 0xff;
    return result_ == SQLITE_ROW;
}

void statement::reset() {
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
    result_ = SQLITE_DONE;
}

std::int64_t statement::integer(int column) const {
    return sqlite3_column_int64(handle_, column);
}

std::string_view statement::text_view(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
    if (!bytes)
        return {};
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(handle_, column))};
}

std::string statement::text(int column) const {
    return std::string(text_view(column));
}

bool statement::is_null(int column) const {
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

transaction::transaction(database& db) : db_(db) {
    began_ = db_.exec("BEGIN IMMEDIATE") == SQLITE_OK;
}

transaction::~transaction() {
    if (began_ && !done_)
        db_.exec("ROLLBACK");
}

int transaction::commit() {
    if (!began_)
        return SQLITE_MISUSE;
    const int result = db_.exec("COMMIT");
    if (result == SQLITE_OK)
        done_ = true;
    return result;
}

} // namespace orvik::items
