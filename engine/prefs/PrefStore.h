#pragma once
// Persistent typed key-value store for player preferences, one SQLite file with
// one row per key. Every set is its own durable transaction, so a crash or a kill
// never loses a value that a set already returned for. A store that turns out to be
// unreadable is never overwritten: it is moved aside and a fresh one is started.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefType { Int, Float, String };

struct PrefEntry {
    std::string key;
    PrefType type;
    std::string text; // the value as printed: decimal int, shortest round-trip float, verbatim string
};

class PrefStore {
public:
    using WriteListener = std::function<void(std::string_view key, PrefType type, const std::string& text)>;
    using MessageSink = std::function<void(const std::string& message)>;

    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // $XDG_DATA_HOME/fps/prefs.sqlite, or ~/.local/share/fps/prefs.sqlite when
    // XDG_DATA_HOME is unset, empty or relative.
    static std::string DefaultPath();

    // Opens or creates the store at path (creating parent directories). A file that
    // cannot be used is moved aside to "<path>.broken-<N>" and a fresh store is made.
    // When no file can back the store, an in-memory store is used instead. Returns
    // true when values will be saved to path.
    bool Open(const std::string& path);
    void Close();

    // True when the store is backed by its file (false when closed or in memory).
    bool IsPersistent() const { return persistent_; }
    const std::string& Path() const { return path_; }

    bool HasKey(std::string_view key) const;
    // Absent keys, and keys stored with another type, read as that type's zero.
    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    std::optional<PrefEntry> Find(std::string_view key) const;

    // Each set is committed before it returns; a set with another type replaces
    // the key's type. Failures (bad key, NaN, disk errors) go to the message sink.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // All entries sorted by key in byte order.
    std::vector<PrefEntry> List() const;

    // Called after every successful set.
    void SetWriteListener(WriteListener listener) { listener_ = std::move(listener); }
    // Receives warnings and errors; the default prints them to stderr.
    void SetMessageSink(MessageSink sink);

    static const char* TypeName(PrefType type);
    static std::optional<PrefType> ParseType(std::string_view name);
    // Shortest text that reads back as exactly the same float.
    static std::string FormatFloat(float value);
    // Keys are non-empty and hold no control characters (they are printed one per line).
    static bool IsValidKey(std::string_view key);

private:
    enum class OpenResult { Ok, Broken, Unavailable };

    OpenResult OpenFile(const std::string& path, std::string& reason);
    bool OpenMemory(std::string& reason);
    bool CopyToMemory(std::string& reason);
    bool Prepare(std::string& reason);
    bool MoveAside(const std::string& path, std::string& brokenPath, std::string& reason);
    void CloseDb();
    // Checks the key and that the store is open; reports why not.
    bool CanWrite(std::string_view key) const;
    // Runs the prepared write with key, type and the value bindValue binds, then
    // tells the listener; failures go to the message sink.
    void Commit(std::string_view key, PrefType type, const std::string& text,
                const std::function<int(sqlite3_stmt*)>& bindValue);
    void Report(const std::string& message) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    std::string path_;
    bool persistent_ = false;
    WriteListener listener_;
    MessageSink sink_;
};

} // namespace engine
