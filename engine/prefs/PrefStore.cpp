#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <variant>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
constexpr const char* kSelect = "SELECT key, type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kList = "SELECT key, type, value FROM prefs ORDER BY key";

using Value = std::variant<int32_t, float, std::string>;
using Row = std::optional<std::pair<PrefType, Value>>;

// Resets a statement and drops its bindings when a lookup or write is done with it.
struct StatementScope {
    sqlite3_stmt* stmt;
    ~StatementScope() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

std::string ErrorText(sqlite3* db, int rc) {
    if (db) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// Runs one statement that returns no rows we need.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Errors that say the file is busy, read-only or out of space right now, not that
// it is damaged: such a file is left where it is.
bool IsTransient(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_READONLY:
    case SQLITE_FULL:
        return true;
    default:
        return false;
    }
}

// Reads the value of a row (columns: key, type, value) as its declared type. A value
// whose storage does not match its type (edited by hand) reads as that type's zero.
Row DecodeRow(sqlite3_stmt* stmt) {
    const unsigned char* typeText = sqlite3_column_text(stmt, 1);
    if (!typeText) return std::nullopt;
    std::optional<PrefType> type = PrefStore::ParseType(reinterpret_cast<const char*>(typeText));
    if (!type) return std::nullopt;
    int storage = sqlite3_column_type(stmt, 2);
    switch (*type) {
    case PrefType::Int: {
        int32_t v = 0;
        if (storage == SQLITE_INTEGER) {
            sqlite3_int64 raw = sqlite3_column_int64(stmt, 2);
            if (raw >= std::numeric_limits<int32_t>::min() && raw <= std::numeric_limits<int32_t>::max())
                v = static_cast<int32_t>(raw);
        }
        return std::pair{*type, Value{v}};
    }
    case PrefType::Float: {
        float v = 0.0f;
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            // Values this store wrote are floats widened to double, so narrowing is exact;
            // a finite double beyond float range cannot have come from here.
            double raw = sqlite3_column_double(stmt, 2);
            if (std::isinf(raw) || std::fabs(raw) <= std::numeric_limits<float>::max()) v = static_cast<float>(raw);
        }
        return std::pair{*type, Value{v}};
    }
    case PrefType::String: {
        std::string v;
        if (storage == SQLITE_TEXT) {
            const unsigned char* text = sqlite3_column_text(stmt, 2);
            int bytes = sqlite3_column_bytes(stmt, 2);
            if (text) v.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
        }
        return std::pair{*type, Value{std::move(v)}};
    }
    }
    return std::nullopt;
}

std::string FormatValue(const Value& value) {
    if (const int32_t* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) return PrefStore::FormatFloat(*f);
    return std::get<std::string>(value);
}

// Looks a key up with the prepared select and hands the decoded row to fn.
template <class Fn>
auto WithRow(sqlite3_stmt* select, std::string_view key, Fn fn) -> decltype(fn(Row{})) {
    if (!select) return fn(Row{});
    StatementScope scope{select};
    if (sqlite3_bind_text64(select, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        return fn(Row{});
    if (sqlite3_step(select) != SQLITE_ROW) return fn(Row{});
    return fn(DecodeRow(select));
}

// Renames from -> to, failing instead of replacing an existing target.
bool RenameNoReplace(const std::string& from, const std::string& to, int& error) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        error = errno;
        return false;
    }
    // The file system cannot refuse to replace; check first instead.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        error = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = errno;
    return false;
}

bool PathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// False for a non-empty regular file that does not start with SQLite's header; an
// empty file is a new database, and anything unreadable is left for SQLite to judge.
bool HasDatabaseHeader(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec) return true;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return true;
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char header[sizeof kMagic] = {};
    size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    return got == sizeof header && std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

// Files SQLite keeps next to a database; they belong to it and move with it.
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

} // namespace

PrefStore::PrefStore() {
    SetMessageSink(nullptr);
}

PrefStore::~PrefStore() { Close(); }

void PrefStore::SetMessageSink(MessageSink sink) {
    if (sink)
        sink_ = std::move(sink);
    else
        sink_ = [](const std::string& message) { std::cerr << message << '\n'; };
}

void PrefStore::Report(const std::string& message) const { sink_(message); }

std::string PrefStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "fps" / "prefs.sqlite").string();
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] != '\0') {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return (fs::path(home) / ".local" / "share" / "fps" / "prefs.sqlite").string();
}

const char* PrefStore::TypeName(PrefType type) {
    switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
    }
    return "int";
}

std::optional<PrefType> PrefStore::ParseType(std::string_view name) {
    if (name == "int") return PrefType::Int;
    if (name == "float") return PrefType::Float;
    if (name == "string") return PrefType::String;
    return std::nullopt;
}

std::string PrefStore::FormatFloat(float value) {
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

bool PrefStore::IsValidKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

void PrefStore::CloseDb() {
    for (sqlite3_stmt** stmt : {&select_, &upsert_, &list_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void PrefStore::Close() {
    CloseDb();
    persistent_ = false;
}

bool PrefStore::Open(const std::string& path) {
    Close();
    path_ = path;
    if (path.empty()) {
        Report("No preferences path given; preferences will not be saved.");
        std::string reason;
        OpenMemory(reason);
        return false;
    }
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec); // a failure shows up when opening

    std::string reason;
    OpenResult result = OpenFile(path, reason);
    if (result == OpenResult::Ok) {
        if (sqlite3_db_readonly(db_, "main") != 1) {
            persistent_ = true;
            return true;
        }
        std::string copyReason;
        if (CopyToMemory(copyReason)) {
            Report("Preferences store " + path + " is read-only; changes will not be saved.");
            return false;
        }
        reason = "read-only and could not be read: " + copyReason;
        result = OpenResult::Unavailable;
    }

    if (result == OpenResult::Broken) {
        std::string aside;
        std::string moveReason;
        if (MoveAside(path, aside, moveReason)) {
            Report("Preferences store " + path + " could not be used (" + reason + "); moved it aside to " + aside +
                   " and started a fresh store.");
            std::string freshReason;
            if (OpenFile(path, freshReason) == OpenResult::Ok && sqlite3_db_readonly(db_, "main") != 1) {
                persistent_ = true;
                return true;
            }
            Report("Could not create a fresh preferences store at " + path + " (" + freshReason +
                   "); preferences will not be saved.");
        } else {
            Report("Preferences store " + path + " could not be used (" + reason + ") and could not be moved aside (" +
                   moveReason + "); it was left untouched and preferences will not be saved.");
        }
    } else {
        Report("Could not open preferences store " + path + " (" + reason + "); preferences will not be saved.");
    }
    std::string memoryReason;
    if (!OpenMemory(memoryReason)) Report("Could not create an in-memory preferences store: " + memoryReason);
    return false;
}

PrefStore::OpenResult PrefStore::OpenFile(const std::string& path, std::string& reason) {
    CloseDb();
    const bool existed = PathExists(path);
    // Fail as broken only when there is an existing file to move aside.
    auto fail = [&](int rc, const std::string& why) {
        reason = why;
        CloseDb();
        if (!existed || IsTransient(rc)) return OpenResult::Unavailable;
        return OpenResult::Broken;
    };

    // SQLite plays a hot journal into the file as soon as it reads it. That is the
    // right recovery for one of our databases, but it would write into a foreign file
    // that is to be moved aside untouched, so such files are recognised first.
    if (existed && !HasDatabaseHeader(path)) return fail(SQLITE_NOTADB, "not an SQLite database");

    // A name starting with ':' would mean an in-memory database to SQLite.
    std::string name = path[0] == ':' ? "./" + path : path;
    int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);

    // Integrity first: this also recognises files that are not databases at all.
    {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
        rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
        } else {
            verdict = ErrorText(db_, rc);
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return fail(rc, verdict);
        if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + verdict);
    }

    // The file holds either nothing yet or exactly our table.
    bool hasTable = false;
    {
        sqlite3_stmt* schema = nullptr;
        rc = sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_master", -1, &schema, nullptr);
        if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
        std::string unexpected;
        while ((rc = sqlite3_step(schema)) == SQLITE_ROW) {
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(schema, 0));
            std::string objName = reinterpret_cast<const char*>(sqlite3_column_text(schema, 1));
            if (type == "table" && objName == "prefs")
                hasTable = true;
            else if (!(type == "index" && objName.rfind("sqlite_autoindex_prefs_", 0) == 0) && unexpected.empty())
                unexpected = type + " " + objName;
        }
        std::string error = rc == SQLITE_DONE ? "" : ErrorText(db_, rc);
        sqlite3_finalize(schema);
        if (rc != SQLITE_DONE) return fail(rc, error);
        if (!unexpected.empty()) return fail(SQLITE_CORRUPT, "unexpected schema: holds " + unexpected);
    }
    if (hasTable) {
        struct Column {
            const char* name;
            const char* type;
            int pk;
        };
        constexpr Column expected[] = {{"key", "TEXT", 1}, {"type", "TEXT", 0}, {"value", "", 0}};
        sqlite3_stmt* info = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &info, nullptr);
        if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
        size_t count = 0;
        bool matches = true;
        while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
            const char* colName = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            const char* colType = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
            int pk = sqlite3_column_int(info, 5);
            if (count >= std::size(expected) || !colName || !colType ||
                sqlite3_stricmp(colName, expected[count].name) != 0 ||
                sqlite3_stricmp(colType, expected[count].type) != 0 || pk != expected[count].pk)
                matches = false;
            ++count;
        }
        std::string error = rc == SQLITE_DONE ? "" : ErrorText(db_, rc);
        sqlite3_finalize(info);
        if (rc != SQLITE_DONE) return fail(rc, error);
        if (!matches || count != std::size(expected))
            return fail(SQLITE_CORRUPT, "unexpected schema: table prefs has other columns");
    }

    // Durable single-statement commits with a rollback journal.
    if (sqlite3_db_readonly(db_, "main") != 1) {
        sqlite3_stmt* mode = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=DELETE", -1, &mode, nullptr);
        if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
        rc = sqlite3_step(mode);
        std::string modeText;
        if (rc == SQLITE_ROW && sqlite3_column_text(mode, 0))
            modeText = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        std::string error = rc == SQLITE_ROW ? "" : ErrorText(db_, rc);
        sqlite3_finalize(mode);
        if (rc != SQLITE_ROW) return fail(rc, error);
        if (sqlite3_stricmp(modeText.c_str(), "delete") != 0)
            return fail(SQLITE_BUSY, "could not switch to a rollback journal (journal mode " + modeText + ")");
    }
    if ((rc = Exec(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
    if (!hasTable && (rc = Exec(db_, kCreateTable)) != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
    if (!Prepare(reason)) return fail(sqlite3_errcode(db_), reason);
    return OpenResult::Ok;
}

bool PrefStore::Prepare(std::string& reason) {
    for (auto [stmt, sql] : {std::pair{&select_, kSelect}, std::pair{&upsert_, kUpsert}, std::pair{&list_, kList}}) {
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) {
            reason = ErrorText(db_, rc);
            return false;
        }
    }
    return true;
}

bool PrefStore::OpenMemory(std::string& reason) {
    CloseDb();
    persistent_ = false;
    int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Exec(db_, kCreateTable);
    if (rc != SQLITE_OK) {
        reason = ErrorText(db_, rc);
        CloseDb();
        return false;
    }
    if (!Prepare(reason)) {
        CloseDb();
        return false;
    }
    return true;
}

bool PrefStore::CopyToMemory(std::string& reason) {
    sqlite3* file = db_;
    for (sqlite3_stmt** stmt : {&select_, &upsert_, &list_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    db_ = nullptr;
    sqlite3* memory = nullptr;
    int rc = sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(memory, "main", file, "main");
        if (backup) {
            sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
        } else {
            rc = sqlite3_errcode(memory);
        }
    }
    if (rc != SQLITE_OK) reason = ErrorText(memory, rc);
    sqlite3_close(file);
    db_ = memory;
    if (rc != SQLITE_OK || !Prepare(reason)) {
        CloseDb();
        return false;
    }
    return true;
}

bool PrefStore::MoveAside(const std::string& path, std::string& brokenPath, std::string& reason) {
    for (int n = 1; n < 100000; ++n) {
        std::string candidate = path + ".broken-" + std::to_string(n);
        bool taken = PathExists(candidate);
        for (const char* suffix : kSideFiles) taken = taken || PathExists(candidate + suffix);
        if (taken) continue;
        int error = 0;
        if (!RenameNoReplace(path, candidate, error)) {
            if (error == EEXIST) continue; // someone took the name meanwhile
            reason = std::strerror(error);
            return false;
        }
        brokenPath = candidate;
        for (const char* suffix : kSideFiles) {
            if (!PathExists(path + suffix)) continue;
            if (!RenameNoReplace(path + suffix, candidate + suffix, error)) {
                // A stale journal left at path would be played into the fresh store.
                reason = "moved it to " + candidate + " but could not move " + path + suffix + ": " +
                         std::strerror(error);
                return false;
            }
        }
        return true;
    }
    reason = "no free name to move it to";
    return false;
}

bool PrefStore::HasKey(std::string_view key) const {
    return WithRow(select_, key, [](const Row& row) { return row.has_value(); });
}

int32_t PrefStore::GetInt(std::string_view key) const {
    return WithRow(select_, key, [](const Row& row) -> int32_t {
        return row && row->first == PrefType::Int ? std::get<int32_t>(row->second) : 0;
    });
}

float PrefStore::GetFloat(std::string_view key) const {
    return WithRow(select_, key, [](const Row& row) -> float {
        return row && row->first == PrefType::Float ? std::get<float>(row->second) : 0.0f;
    });
}

std::string PrefStore::GetString(std::string_view key) const {
    return WithRow(select_, key, [](const Row& row) -> std::string {
        return row && row->first == PrefType::String ? std::get<std::string>(row->second) : std::string();
    });
}

std::optional<PrefEntry> PrefStore::Find(std::string_view key) const {
    return WithRow(select_, key, [key](const Row& row) -> std::optional<PrefEntry> {
        if (!row) return std::nullopt;
        return PrefEntry{std::string(key), row->first, FormatValue(row->second)};
    });
}

std::vector<PrefEntry> PrefStore::List() const {
    std::vector<PrefEntry> entries;
    if (!list_) return entries;
    StatementScope scope{list_};
    int rc;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
        auto row = DecodeRow(list_);
        if (!row) continue;
        const unsigned char* key = sqlite3_column_text(list_, 0);
        int bytes = sqlite3_column_bytes(list_, 0);
        entries.push_back({std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(bytes)), row->first,
                           FormatValue(row->second)});
    }
    if (rc != SQLITE_DONE) Report("Could not list preferences from " + path_ + ": " + ErrorText(db_, rc));
    return entries;
}

bool PrefStore::CanWrite(std::string_view key) const {
    if (!IsValidKey(key)) {
        Report("Invalid preference key '" + std::string(key) + "': keys must be non-empty without control characters.");
        return false;
    }
    if (!upsert_) {
        Report("Preferences store is not open; '" + std::string(key) + "' was not saved.");
        return false;
    }
    return true;
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
    if (!CanWrite(key)) return;
    Commit(key, PrefType::Int, std::to_string(value),
           [value](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 3, value); });
}

void PrefStore::SetFloat(std::string_view key, float value) {
    if (!CanWrite(key)) return;
    if (std::isnan(value)) {
        Report("Preference '" + std::string(key) + "' was not saved: NaN is not a storable value.");
        return;
    }
    Commit(key, PrefType::Float, FormatFloat(value),
           [value](sqlite3_stmt* stmt) { return sqlite3_bind_double(stmt, 3, static_cast<double>(value)); });
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    if (!CanWrite(key)) return;
    Commit(key, PrefType::String, std::string(value), [value](sqlite3_stmt* stmt) {
        return sqlite3_bind_text64(stmt, 3, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    });
}

void PrefStore::Commit(std::string_view key, PrefType type, const std::string& text,
                       const std::function<int(sqlite3_stmt*)>& bindValue) {
    int rc;
    std::string error;
    {
        StatementScope scope{upsert_};
        rc = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(upsert_, 2, TypeName(type), -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = bindValue(upsert_);
        if (rc != SQLITE_OK) {
            error = sqlite3_errstr(rc);
        } else if ((rc = sqlite3_step(upsert_)) != SQLITE_DONE) {
            error = ErrorText(db_, rc);
        }
    }
    if (rc != SQLITE_DONE) {
        Report("Could not save preference '" + std::string(key) + "' to " + path_ + ": " + error);
        return;
    }
    // The statement is reset, so the listener may itself read or write preferences.
    if (listener_) listener_(key, type, text);
}

} // namespace engine
