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
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
constexpr const char* kSelect = "SELECT key, type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kList = "SELECT key, type, value FROM prefs ORDER BY key";
// Changes when another connection commits to the file (not for this one's own writes).
constexpr const char* kDataVersion = "PRAGMA data_version";

constexpr const char* kLockedText = "the save file is locked by another program";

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

bool IsLockError(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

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

// Looks a key up with a prepared select. Returns SQLITE_ROW (row set), SQLITE_DONE
// (absent, or no statement) or the error.
int LookupRow(sqlite3_stmt* select, std::string_view key, Row& row) {
    row.reset();
    if (!select) return SQLITE_DONE;
    StatementScope scope{select};
    int rc = sqlite3_bind_text64(select, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) row = DecodeRow(select);
    return rc;
}

// Appends every row of a prepared list statement. Returns SQLITE_DONE or the error.
int ListRows(sqlite3_stmt* list, std::vector<PrefEntry>& entries) {
    if (!list) return SQLITE_DONE;
    StatementScope scope{list};
    int rc;
    while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
        auto row = DecodeRow(list);
        if (!row) continue;
        const unsigned char* key = sqlite3_column_text(list, 0);
        int bytes = sqlite3_column_bytes(list, 0);
        entries.push_back({std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(bytes)), row->first,
                           FormatValue(row->second)});
    }
    return rc;
}

// Runs a prepared upsert of key and type with the value bindValue binds. Returns
// SQLITE_DONE or the error, with its text in error.
int Upsert(sqlite3* db, sqlite3_stmt* upsert, std::string_view key, PrefType type,
           const std::function<int(sqlite3_stmt*)>& bindValue, std::string& error) {
    if (!upsert) {
        error = "not open";
        return SQLITE_MISUSE;
    }
    StatementScope scope{upsert};
    int rc = sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(upsert, 2, PrefStore::TypeName(type), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = bindValue(upsert);
    if (rc != SQLITE_OK) {
        error = sqlite3_errstr(rc);
        return rc;
    }
    rc = sqlite3_step(upsert);
    if (rc != SQLITE_DONE) error = ErrorText(db, rc);
    return rc;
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

// True when nothing is at path (its folder may be missing or be a file too).
bool IsMissing(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file a path names: the target of a link to a regular file, else the path itself.
std::string ResolvePath(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    return ec ? path : target.string();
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

// ---- connections ----------------------------------------------------------------

bool PrefStore::Connection::Prepare(std::string& reason) {
    for (auto [stmt, sql] : {std::pair{&select, kSelect}, std::pair{&upsert, kUpsert}, std::pair{&list, kList},
                             std::pair{&dataVersion, kDataVersion}}) {
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) {
            reason = ErrorText(db, rc);
            return false;
        }
    }
    return true;
}

void PrefStore::Connection::Close() {
    for (sqlite3_stmt** stmt : {&select, &upsert, &list, &dataVersion}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db) {
        sqlite3_close(db);
        db = nullptr;
    }
}

namespace {

// Copies the row a select or list statement stands on through an upsert, unchanged.
int CopyRow(sqlite3_stmt* from, sqlite3_stmt* upsert) {
    StatementScope scope{upsert};
    for (int column = 0; column < 3; ++column) {
        int rc = sqlite3_bind_value(upsert, column + 1, sqlite3_column_value(from, column));
        if (rc != SQLITE_OK) return rc;
    }
    int rc = sqlite3_step(upsert);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

int PrefStore::CopyRows(Connection& from, Connection& to, const std::set<std::string, std::less<>>* keys,
                        bool replace, size_t& copied, std::string& error) {
    copied = 0;
    sqlite3* failed = to.db;
    int rc = Exec(to.db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        error = ErrorText(to.db, rc);
        return rc;
    }
    if (replace) rc = Exec(to.db, "DELETE FROM prefs");
    // Steps a source statement and copies the row it lands on; false at its end or on an error.
    auto copyNext = [&](sqlite3_stmt* source) {
        int step = sqlite3_step(source);
        if (step != SQLITE_ROW) {
            if (step != SQLITE_DONE) {
                rc = step;
                failed = from.db;
            }
            return false;
        }
        if ((rc = CopyRow(source, to.upsert)) != SQLITE_OK) return false;
        ++copied;
        return true;
    };
    if (rc == SQLITE_OK && keys) {
        for (const std::string& key : *keys) {
            StatementScope scope{from.select};
            rc = sqlite3_bind_text64(from.select, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (rc != SQLITE_OK) break;
            copyNext(from.select); // a key the source lacks has nothing to carry over
            if (rc != SQLITE_OK) break;
        }
    } else if (rc == SQLITE_OK) {
        StatementScope scope{from.list};
        while (copyNext(from.list)) {
        }
    }
    if (rc == SQLITE_OK) rc = Exec(to.db, "COMMIT");
    if (rc != SQLITE_OK) {
        error = ErrorText(failed, rc);
        Exec(to.db, "ROLLBACK");
        copied = 0;
    }
    return rc;
}

// ---- basics -----------------------------------------------------------------------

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

std::string PrefStore::RefusalReason(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return {}; // missing or out of reach: opening tells
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP) return "is a symbolic link that loops";
        std::error_code ec;
        fs::path target = fs::read_symlink(path, ec);
        return "is a dangling symbolic link (to " + (ec ? std::string("a missing file") : target.string()) + ")";
    }
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
    if (S_ISFIFO(st.st_mode)) return "is a FIFO";
    if (S_ISSOCK(st.st_mode)) return "is a socket";
    return "is not a regular file";
}

// ---- opening ----------------------------------------------------------------------

void PrefStore::Close() {
    file_.Close();
    memory_.Close();
    state_ = PrefState::Closed;
    problem_ = PrefProblem::None;
    problemText_.clear();
    fileHasTable_ = false;
    dirty_.clear();
    retryScheduled_ = false;
    batchDepth_ = 0;
    batchInFile_ = false;
    batchKeys_.clear();
    cache_.clear();
}

bool PrefStore::Open(const std::string& path) {
    Close();
    path_ = path;
    filePath_ = path;
    std::string reason;
    const std::string refusal = path.empty() ? std::string() : RefusalReason(path);
    if (path.empty() || !refusal.empty()) {
        if (path.empty()) {
            Report("No preferences path given; preferences will not be saved.");
        } else {
            problem_ = PrefProblem::Refused;
            problemText_ = "the path " + refusal;
            Report("Preferences path " + path + " " + refusal +
                   ", not a preferences file; it was left untouched and preferences will not be saved.");
        }
        if (OpenMemory(reason)) state_ = PrefState::Memory;
        else Report("Could not create an in-memory preferences store: " + reason);
        return false;
    }
    filePath_ = ResolvePath(path);
    std::error_code ec;
    fs::path parent = fs::path(filePath_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec); // a failure shows up when opening
    if (!OpenMemory(reason)) {
        Report("Could not create an in-memory preferences store: " + reason);
        return false;
    }

    bool fresh = false;
    PrefProblem problem = PrefProblem::None;
    if (!AttachForWriting(busyTimeoutMs_, fresh, problem, reason)) {
        // A file that is only read-only can still be read: start from what it holds.
        if (file_.db) CopyFileToMemory(0);
        file_.Close();
        EnterPending(problem, reason);
        return false;
    }
    CopyFileToMemory(busyTimeoutMs_);
    state_ = PrefState::Saving;
    LoadCache();
    return true;
}

bool PrefStore::OpenReadOnly(const std::string& path) {
    Close();
    path_ = path;
    filePath_ = path;
    std::string reason;
    if (path.empty()) {
        if (!OpenMemory(reason)) return false;
        state_ = PrefState::Memory;
        return true;
    }
    if (std::string why = RefusalReason(path); !why.empty()) {
        problem_ = PrefProblem::Refused;
        problemText_ = "the path " + why;
        Report("Preferences path " + path + " " + why + ", not a preferences file.");
        return false;
    }
    filePath_ = ResolvePath(path);
    bool fresh = false;
    OpenResult result = IsMissing(filePath_) ? OpenResult::Ok : OpenFile(true, busyTimeoutMs_, reason, fresh);
    if (result == OpenResult::Ok) {
        if (!fileHasTable_ && !OpenMemory(reason)) return false; // nothing stored yet: an empty store
        state_ = PrefState::ReadOnly;
        return true;
    }
    file_.Close();
    problem_ = result == OpenResult::Locked ? PrefProblem::Locked : PrefProblem::Unreadable;
    problemText_ =
        result == OpenResult::Locked ? std::string(kLockedText) : "the save file cannot be read (" + reason + ")";
    Report("Preferences store " + path + " cannot be read: " + problemText_ + ".");
    return false;
}

PrefStore::OpenResult PrefStore::OpenFile(bool readOnly, int timeoutMs, std::string& reason, bool& fresh) {
    file_.Close();
    fileHasTable_ = false;
    fresh = false;
    const std::string& path = filePath_;
    const bool existed = PathExists(path);
    // Fail as broken only when there is an existing file to move aside.
    auto fail = [&](int rc, const std::string& why) {
        reason = why;
        file_.Close();
        if (IsLockError(rc)) return OpenResult::Locked;
        if (!existed || IsTransient(rc)) return OpenResult::Unavailable;
        return OpenResult::Broken;
    };

    // SQLite plays a hot journal into the file as soon as it reads it. That is the
    // right recovery for one of our databases, but it would write into a foreign file
    // that is to be moved aside untouched, so such files are recognised first.
    if (existed && !HasDatabaseHeader(path)) return fail(SQLITE_NOTADB, "not an SQLite database");

    // A name starting with ':' would mean an in-memory database to SQLite.
    std::string name = path[0] == ':' ? "./" + path : path;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3*& db = file_.db;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db, rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, timeoutMs);

    // Integrity first: this also recognises files that are not databases at all. The
    // full check, not the quick one: a key index out of step with its table passes the
    // quick check, and then lookups by key answer with other rows and sets overwrite them.
    {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        if (rc != SQLITE_OK) return fail(rc, ErrorText(db, rc));
        rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
        } else {
            verdict = ErrorText(db, rc);
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return fail(rc, verdict);
        if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + verdict);
    }

    // The file holds either nothing yet or exactly our table.
    bool hasTable = false;
    {
        sqlite3_stmt* schema = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master", -1, &schema, nullptr);
        if (rc != SQLITE_OK) return fail(rc, ErrorText(db, rc));
        std::string unexpected;
        while ((rc = sqlite3_step(schema)) == SQLITE_ROW) {
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(schema, 0));
            std::string objName = reinterpret_cast<const char*>(sqlite3_column_text(schema, 1));
            if (type == "table" && objName == "prefs")
                hasTable = true;
            else if (!(type == "index" && objName.rfind("sqlite_autoindex_prefs_", 0) == 0) && unexpected.empty())
                unexpected = type + " " + objName;
        }
        std::string error = rc == SQLITE_DONE ? "" : ErrorText(db, rc);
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
        rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &info, nullptr);
        if (rc != SQLITE_OK) return fail(rc, ErrorText(db, rc));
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
        std::string error = rc == SQLITE_DONE ? "" : ErrorText(db, rc);
        sqlite3_finalize(info);
        if (rc != SQLITE_DONE) return fail(rc, error);
        if (!matches || count != std::size(expected))
            return fail(SQLITE_CORRUPT, "unexpected schema: table prefs has other columns");
    }

    // Read-only: by request, or because the file cannot be written. Either way it is
    // read as it is, without a table of ours when it has none yet.
    if (readOnly || sqlite3_db_readonly(db, "main") == 1) {
        fileHasTable_ = hasTable;
        if (hasTable && !file_.Prepare(reason)) return fail(sqlite3_errcode(db), reason);
        if (!hasTable) file_.Close(); // nothing to read yet
        return readOnly ? OpenResult::Ok : OpenResult::ReadOnlyFile;
    }

    // Durable single-statement commits with a rollback journal.
    {
        sqlite3_stmt* mode = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=DELETE", -1, &mode, nullptr);
        if (rc != SQLITE_OK) return fail(rc, ErrorText(db, rc));
        rc = sqlite3_step(mode);
        std::string modeText;
        if (rc == SQLITE_ROW && sqlite3_column_text(mode, 0))
            modeText = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        std::string error = rc == SQLITE_ROW ? "" : ErrorText(db, rc);
        sqlite3_finalize(mode);
        if (rc != SQLITE_ROW) return fail(rc, error);
        if (sqlite3_stricmp(modeText.c_str(), "delete") != 0)
            return fail(SQLITE_BUSY, "could not switch to a rollback journal (journal mode " + modeText + ")");
    }
    if ((rc = Exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, ErrorText(db, rc));
    if (!hasTable && (rc = Exec(db, kCreateTable)) != SQLITE_OK) return fail(rc, ErrorText(db, rc));
    if (!file_.Prepare(reason)) return fail(sqlite3_errcode(db), reason);
    fileHasTable_ = true;
    fresh = !hasTable;
    return OpenResult::Ok;
}

bool PrefStore::AttachForWriting(int timeoutMs, bool& fresh, PrefProblem& problem, std::string& reason) {
    OpenResult result = OpenFile(false, timeoutMs, reason, fresh);
    if (result == OpenResult::Broken) {
        std::string aside;
        std::string moveReason;
        if (!MoveAside(aside, moveReason)) {
            problem = PrefProblem::Unwritable;
            reason = "the save file cannot be used (" + reason + ") and could not be moved aside (" + moveReason +
                     "); it was left untouched";
            return false;
        }
        Report("Preferences store " + path_ + " could not be used (" + reason + "); moved it aside to " + aside +
               " and started a fresh store.");
        result = OpenFile(false, timeoutMs, reason, fresh);
    }
    switch (result) {
    case OpenResult::Ok:
        return true;
    case OpenResult::ReadOnlyFile:
        problem = PrefProblem::Unwritable;
        reason = "the save file is read-only";
        return false;
    case OpenResult::Locked:
        problem = PrefProblem::Locked;
        reason = kLockedText;
        return false;
    case OpenResult::Broken:
    case OpenResult::Unavailable:
        break;
    }
    problem = PrefProblem::Unwritable;
    reason = "the save file cannot be opened (" + reason + ")";
    return false;
}

bool PrefStore::OpenMemory(std::string& reason) {
    memory_.Close();
    cache_.clear();
    int rc = sqlite3_open_v2(":memory:", &memory_.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Exec(memory_.db, kCreateTable);
    if (rc != SQLITE_OK) {
        reason = ErrorText(memory_.db, rc);
        memory_.Close();
        return false;
    }
    if (!memory_.Prepare(reason)) {
        memory_.Close();
        return false;
    }
    return true;
}

bool PrefStore::CopyFileToMemory(int timeoutMs) {
    if (!file_.db || !file_.list || !memory_.db) return false;
    sqlite3_busy_timeout(file_.db, timeoutMs);
    size_t copied = 0;
    std::string error;
    int rc = CopyRows(file_, memory_, nullptr, true, copied, error);
    sqlite3_busy_timeout(file_.db, busyTimeoutMs_);
    return rc == SQLITE_OK;
}

bool PrefStore::MoveAside(std::string& brokenPath, std::string& reason) {
    const std::string& path = filePath_;
    // Only a regular file is ever moved, whatever took its place since it was judged.
    if (!IsRegularFile(path)) {
        reason = "it is not a regular file";
        return false;
    }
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

// ---- saving later -------------------------------------------------------------------

void PrefStore::EnterPending(PrefProblem problem, const std::string& detail) {
    state_ = PrefState::Pending;
    problem_ = problem;
    problemText_ = detail;
    retryScheduled_ = false;
    LoadCache(); // reads go to memory from now on
    Report("Preferences store " + path_ + " cannot be written: " + detail +
           "; changes are kept in memory until it can be.");
    if (savingListener_) savingListener_(false, problemText_);
}

void PrefStore::RetryPending(double now) {
    // Never in the middle of a batch: its keys go through together.
    if (state_ != PrefState::Pending || batchDepth_ > 0) return;
    if (!retryScheduled_) {
        // The first call since saving failed: the next try is one interval away.
        retryScheduled_ = true;
        nextRetry_ = now + kRetryIntervalSeconds;
        return;
    }
    if (now < nextRetry_) return;
    nextRetry_ = now + kRetryIntervalSeconds;
    TryWriteThrough(0);
}

bool PrefStore::WriteThrough() {
    if (state_ != PrefState::Pending) return true;
    if (batchDepth_ > 0) return false;
    if (TryWriteThrough(busyTimeoutMs_)) return true;
    if (!dirty_.empty())
        Report(std::to_string(dirty_.size()) + " preference changes could not be written to " + path_ + ": " +
               problemText_ + ".");
    return false;
}

bool PrefStore::TryWriteThrough(int timeoutMs) {
    // Always from a fresh connection: the file may have been unlocked, replaced or
    // made writable since.
    bool fresh = false;
    PrefProblem problem = PrefProblem::None;
    std::string reason;
    bool attached = AttachForWriting(timeoutMs, fresh, problem, reason);
    size_t written = 0;
    int rc = SQLITE_OK;
    if (attached) {
        // A file that is new again (it vanished, or was moved aside) gets everything.
        rc = CopyRows(memory_, file_, fresh ? nullptr : &dirty_, false, written, reason);
        if (rc != SQLITE_OK) {
            problem = IsLockError(rc) ? PrefProblem::Locked : PrefProblem::Unwritable;
            reason = IsLockError(rc) ? std::string(kLockedText) : "the save file cannot be written (" + reason + ")";
        }
    }
    if (!attached || rc != SQLITE_OK) {
        file_.Close();
        if (problem != problem_) {
            problem_ = problem;
            problemText_ = reason;
            if (savingListener_) savingListener_(false, problemText_);
        }
        return false;
    }
    sqlite3_busy_timeout(file_.db, busyTimeoutMs_);
    dirty_.clear();
    state_ = PrefState::Saving;
    problem_ = PrefProblem::None;
    problemText_.clear();
    retryScheduled_ = false;
    CopyFileToMemory(busyTimeoutMs_); // the mirror follows the file again, with what others wrote
    LoadCache();
    Report("Preferences store " + path_ + " can be written again; wrote " + std::to_string(written) +
           (written == 1 ? " pending change." : " pending changes."));
    if (savingListener_) savingListener_(true, problemText_);
    return true;
}

// ---- reading ------------------------------------------------------------------------

PrefStore::Connection& PrefStore::Reader() {
    if (state_ == PrefState::Saving || (state_ == PrefState::ReadOnly && fileHasTable_)) return file_;
    return memory_;
}

void PrefStore::ReadFailed(int rc, const std::string& error) {
    const bool locked = IsLockError(rc);
    if (state_ == PrefState::Saving) {
        if (batchDepth_ > 0) DropBatchFromFile();
        file_.Close();
        EnterPending(locked ? PrefProblem::Locked : PrefProblem::Unwritable,
                     locked ? std::string(kLockedText) : "the save file cannot be read (" + error + ")");
        return;
    }
    problem_ = locked ? PrefProblem::Locked : PrefProblem::Unreadable;
    problemText_ = locked ? std::string(kLockedText) : "the save file cannot be read (" + error + ")";
    Report("Could not read preferences from " + path_ + ": " + problemText_ + ".");
}

template <class Fn>
auto PrefStore::WithRow(std::string_view key, Fn fn) {
    Row row;
    Connection& from = Reader();
    int rc = LookupRow(from.select, key, row);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        ReadFailed(rc, ErrorText(from.db, rc));
        if (state_ == PrefState::Pending) LookupRow(memory_.select, key, row); // answered from memory
    }
    return fn(row);
}

void PrefStore::LoadCache() {
    cache_.clear();
    if (state_ != PrefState::Saving && state_ != PrefState::Pending && state_ != PrefState::Memory) return;
    auto load = [this](sqlite3_stmt* list) {
        if (!list) return SQLITE_DONE;
        StatementScope scope{list};
        int rc;
        while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
            Row row = DecodeRow(list);
            if (!row) continue;
            const unsigned char* key = sqlite3_column_text(list, 0);
            int bytes = sqlite3_column_bytes(list, 0);
            cache_.insert_or_assign(std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(bytes)),
                                    std::move(row->second));
        }
        return rc;
    };
    Connection& from = Reader();
    // The version first: a commit by another program between the two only costs a reload.
    if (&from == &file_) ReadDataVersion(cacheVersion_);
    if (load(from.list) == SQLITE_DONE) return;
    // The file could not be listed: the mirror answers, as a failed read would.
    cache_.clear();
    if (&from != &memory_) load(memory_.list);
}

int PrefStore::ReadDataVersion(int64_t& version) {
    sqlite3_stmt* stmt = file_.dataVersion;
    if (!stmt) return SQLITE_MISUSE;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) version = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
    return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

bool PrefStore::Cached() {
    if (state_ == PrefState::Pending || state_ == PrefState::Memory) return true;
    if (state_ != PrefState::Saving) return false;
    // Another program (the prefs tool) may have written the file: then read it again.
    int64_t version = 0;
    const int rc = ReadDataVersion(version);
    if (rc != SQLITE_OK) {
        ReadFailed(rc, ErrorText(file_.db, rc)); // now Pending: answered from memory
        return true;
    }
    if (version != cacheVersion_) LoadCache();
    return true;
}

const Value* PrefStore::CachedValue(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

bool PrefStore::HasKey(std::string_view key) {
    if (Cached()) return CachedValue(key) != nullptr;
    return WithRow(key, [](const Row& row) { return row.has_value(); });
}

int32_t PrefStore::GetInt(std::string_view key) {
    if (Cached()) {
        const Value* v = CachedValue(key);
        const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
        return i ? *i : 0;
    }
    return WithRow(key, [](const Row& row) -> int32_t {
        return row && row->first == PrefType::Int ? std::get<int32_t>(row->second) : 0;
    });
}

float PrefStore::GetFloat(std::string_view key) {
    if (Cached()) {
        const Value* v = CachedValue(key);
        const float* f = v ? std::get_if<float>(v) : nullptr;
        return f ? *f : 0.0f;
    }
    return WithRow(key, [](const Row& row) -> float {
        return row && row->first == PrefType::Float ? std::get<float>(row->second) : 0.0f;
    });
}

std::string PrefStore::GetString(std::string_view key) {
    if (Cached()) {
        const Value* v = CachedValue(key);
        const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
        return text ? *text : std::string();
    }
    return WithRow(key, [](const Row& row) -> std::string {
        return row && row->first == PrefType::String ? std::get<std::string>(row->second) : std::string();
    });
}

bool PrefStore::GetString(std::string_view key, std::string& out) {
    if (!Cached()) {
        std::optional<PrefEntry> entry = Find(key);
        const bool found = entry && entry->type == PrefType::String;
        if (found) out.assign(entry->text);
        else out.clear();
        return found;
    }
    const Value* v = CachedValue(key);
    const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
    if (!text) {
        out.clear();
        return false;
    }
    out.assign(*text);
    return true;
}

std::optional<PrefEntry> PrefStore::Find(std::string_view key) {
    if (Cached()) {
        const Value* v = CachedValue(key);
        if (!v) return std::nullopt;
        const PrefType type = std::holds_alternative<int32_t>(*v) ? PrefType::Int
                              : std::holds_alternative<float>(*v) ? PrefType::Float
                                                                  : PrefType::String;
        return PrefEntry{std::string(key), type, FormatValue(*v)};
    }
    return WithRow(key, [key](const Row& row) -> std::optional<PrefEntry> {
        if (!row) return std::nullopt;
        return PrefEntry{std::string(key), row->first, FormatValue(row->second)};
    });
}

std::vector<PrefEntry> PrefStore::List() {
    std::vector<PrefEntry> entries;
    if (Cached()) {
        entries.reserve(cache_.size());
        for (const auto& [key, value] : cache_) {
            const PrefType type = std::holds_alternative<int32_t>(value) ? PrefType::Int
                                  : std::holds_alternative<float>(value) ? PrefType::Float
                                                                         : PrefType::String;
            entries.push_back({key, type, FormatValue(value)});
        }
        return entries;
    }
    Connection& from = Reader();
    int rc = ListRows(from.list, entries);
    if (rc != SQLITE_DONE) {
        ReadFailed(rc, ErrorText(from.db, rc));
        entries.clear();
        if (state_ == PrefState::Pending) ListRows(memory_.list, entries);
    }
    return entries;
}

// ---- writing ------------------------------------------------------------------------

bool PrefStore::CanWrite(std::string_view key) {
    if (!IsValidKey(key)) {
        Report("Invalid preference key '" + std::string(key) + "': keys must be non-empty without control characters.");
        return false;
    }
    if (state_ == PrefState::Closed || state_ == PrefState::ReadOnly || !memory_.upsert) {
        Report("Preferences store is not open for writing; '" + std::string(key) + "' was not saved.");
        return false;
    }
    return true;
}

bool PrefStore::SetInt(std::string_view key, int32_t value) {
    if (!CanWrite(key)) return false;
    return Write(key, PrefType::Int, std::to_string(value), Value{value},
                 [value](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 3, value); });
}

bool PrefStore::SetFloat(std::string_view key, float value) {
    if (!CanWrite(key)) return false;
    if (std::isnan(value)) {
        Report("Preference '" + std::string(key) + "' was not saved: NaN is not a storable value.");
        return false;
    }
    return Write(key, PrefType::Float, FormatFloat(value), Value{value},
                 [value](sqlite3_stmt* stmt) { return sqlite3_bind_double(stmt, 3, static_cast<double>(value)); });
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    if (!CanWrite(key)) return false;
    return Write(key, PrefType::String, std::string(value), Value{std::string(value)}, [value](sqlite3_stmt* stmt) {
        return sqlite3_bind_text64(stmt, 3, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    });
}

bool PrefStore::Write(std::string_view key, PrefType type, const std::string& text, Value value,
                      const std::function<int(sqlite3_stmt*)>& bindValue) {
    std::string error;
    bool saved = false;
    if (state_ == PrefState::Saving) {
        int rc = Upsert(file_.db, file_.upsert, key, type, bindValue, error);
        if (rc == SQLITE_DONE) {
            saved = true;
        } else if (batchDepth_ > 0) {
            // The memory mirror holds the file as it was plus the batch so far: keep it.
            DropBatchFromFile();
            file_.Close();
            const bool locked = IsLockError(rc);
            EnterPending(locked ? PrefProblem::Locked : PrefProblem::Unwritable,
                         locked ? std::string(kLockedText) : "the save file cannot be written (" + error + ")");
        } else {
            // Keep what the file held, if it can still be read, and go on in memory.
            CopyFileToMemory(0);
            file_.Close();
            const bool locked = IsLockError(rc);
            EnterPending(locked ? PrefProblem::Locked : PrefProblem::Unwritable,
                         locked ? std::string(kLockedText) : "the save file cannot be written (" + error + ")");
        }
    }
    // The memory copy takes every value: the mirror of the file, or the store itself.
    if (Upsert(memory_.db, memory_.upsert, key, type, bindValue, error) != SQLITE_DONE && !saved) {
        Report("Could not keep preference '" + std::string(key) + "' in memory: " + error);
        return false;
    }
    // Reads see it now: it is in the file, or in the memory store reads go to.
    if (auto it = cache_.find(key); it != cache_.end()) it->second = std::move(value);
    else cache_.emplace(std::string(key), std::move(value));
    if (state_ == PrefState::Pending && dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
    if (batchDepth_ > 0 && batchKeys_.find(key) == batchKeys_.end()) batchKeys_.emplace(key);
    // The statements are reset, so the listener may itself read or write preferences.
    if (listener_) listener_(key, type, text);
    return saved;
}

// ---- batches ------------------------------------------------------------------------

void PrefStore::BeginBatch() {
    if (batchDepth_++ > 0) return;
    batchKeys_.clear();
    batchInFile_ = false;
    if (state_ != PrefState::Saving) return; // pending keys go through together anyway
    int rc = Exec(file_.db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
        batchInFile_ = true;
        return;
    }
    const bool locked = IsLockError(rc);
    const std::string error = ErrorText(file_.db, rc);
    CopyFileToMemory(0);
    file_.Close();
    EnterPending(locked ? PrefProblem::Locked : PrefProblem::Unwritable,
                 locked ? std::string(kLockedText) : "the save file cannot be written (" + error + ")");
}

bool PrefStore::CommitBatch() {
    if (batchDepth_ == 0) {
        Report("Preferences: a batch was committed that was never begun.");
        return false;
    }
    if (--batchDepth_ > 0) return true;
    bool saved = false;
    if (batchInFile_) {
        int rc = Exec(file_.db, "COMMIT");
        if (rc == SQLITE_OK) {
            batchInFile_ = false;
            saved = true;
        } else {
            const bool locked = IsLockError(rc);
            const std::string error = ErrorText(file_.db, rc);
            DropBatchFromFile();
            file_.Close();
            EnterPending(locked ? PrefProblem::Locked : PrefProblem::Unwritable,
                         locked ? std::string(kLockedText) : "the save file cannot be written (" + error + ")");
        }
    }
    batchKeys_.clear();
    return saved;
}

void PrefStore::DropBatchFromFile() {
    if (batchInFile_ && file_.db) Exec(file_.db, "ROLLBACK");
    batchInFile_ = false;
    dirty_.insert(batchKeys_.begin(), batchKeys_.end());
}

} // namespace engine
