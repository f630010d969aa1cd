#pragma once
// Persistent typed key-value store for player preferences, one SQLite file with
// one row per key. Every set is its own durable transaction, so a crash or a kill
// never loses a value that a set already returned for. A store file that SQLite
// cannot read is never overwritten: it is moved aside and a fresh one is started.
// A path that is not a file (a directory, a device, a FIFO, a dangling link) is
// refused and left alone.
//
// While the file is locked by another program or cannot be written, the store keeps
// going in memory: reads see the values set meanwhile, and the changes are written
// through (the latest value of each key) once the file can be written again.
//
// Reads are answered from a copy of the values kept in this object: filled when the
// store opens, changed with every set, batch and failure, and filled again when
// another program has committed to the file (SQLite's data version), so a read
// allocates nothing. Read-only stores read the file itself.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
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

// Where the store's values live.
enum class PrefState {
    Closed,   // not open: reads are zeros, sets are refused
    Saving,   // backed by its file; each set is committed before it returns
    Pending,  // the file is locked or cannot be written: values live in memory until it can
    ReadOnly, // opened for reading only; a missing file reads as empty
    Memory,   // in memory and never saved: no path was given, or the path was refused
};

// Why values are not reaching the file, or could not be read from it.
enum class PrefProblem {
    None,
    Refused,    // the path is a directory, a device, a FIFO or a dangling link
    Locked,     // another program holds a lock on the file
    Unreadable, // the file is not a store SQLite can read (read-only opens)
    Unwritable, // the file or its folder cannot be written
};

class PrefStore {
public:
    using WriteListener = std::function<void(std::string_view key, PrefType type, const std::string& text)>;
    using MessageSink = std::function<void(const std::string& message)>;
    // Told when saving to the file stops working (saving false, with a short reason
    // such as "the file is locked by another program") and when it works again.
    using SavingListener = std::function<void(bool saving, const std::string& reason)>;

    // How long a locked file is waited for before it counts as locked.
    static constexpr int kDefaultBusyTimeoutMs = 3000;
    // How often RetryPending tries to write pending changes through.
    static constexpr double kRetryIntervalSeconds = 1.0;

    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // $XDG_DATA_HOME/fps/prefs.sqlite, or ~/.local/share/fps/prefs.sqlite when
    // XDG_DATA_HOME is unset, empty or relative.
    static std::string DefaultPath();

    // Opens or creates the store at path (creating parent directories). A regular
    // file SQLite cannot read is moved aside to "<path>.broken-<N>" and a fresh store
    // is made. A locked or unwritable file leaves the store Pending; a refused path
    // leaves it in Memory. Returns true when values will be saved to path.
    bool Open(const std::string& path);
    // Opens the store at path for reading only: creates, moves and changes nothing.
    // A missing file reads as an empty store. Returns false when the store cannot be
    // read (refused path, locked, unreadable); problem() says why.
    bool OpenReadOnly(const std::string& path);
    // Closes the store; pending changes that were never written are dropped.
    void Close();

    PrefState state() const { return state_; }
    PrefProblem problem() const { return problem_; }
    // Short text for problem(), such as "the file is locked by another program".
    const std::string& problemText() const { return problemText_; }
    // True when the store is backed by its file (Saving).
    bool IsPersistent() const { return state_ == PrefState::Saving; }
    const std::string& Path() const { return path_; }
    // Keys set while Pending that are not yet in the file.
    size_t PendingCount() const { return dirty_.size(); }

    // While Pending, tries to write the pending changes through at most once per
    // kRetryIntervalSeconds of `now` (any steady clock in seconds) and without
    // waiting for locks. Costs a comparison otherwise.
    void RetryPending(double now);
    // While Pending, tries now, waiting up to the busy timeout for a lock. Returns
    // true when nothing is left pending (also when the store was not Pending).
    bool WriteThrough();
    void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }

    // A failed read (the file locked or broken while open) turns a Saving store
    // Pending and is answered from memory; a read-only store records the problem.
    bool HasKey(std::string_view key);
    // Absent keys, and keys stored with another type, read as that type's zero.
    int32_t GetInt(std::string_view key);
    float GetFloat(std::string_view key);
    std::string GetString(std::string_view key);
    // The string into out (its buffer is reused, so a kept string reads without
    // allocating); false, with out emptied, when the key holds no string.
    bool GetString(std::string_view key, std::string& out);
    std::optional<PrefEntry> Find(std::string_view key);
    // All entries sorted by key in byte order.
    std::vector<PrefEntry> List();

    // Each set is committed before it returns true. While the store is Pending or in
    // Memory the value is kept in memory and false is returned; a set with another
    // type replaces the key's type. Failures (bad key, NaN, disk errors) go to the
    // message sink.
    bool SetInt(std::string_view key, int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    // Sets between BeginBatch and CommitBatch reach the file together or not at all:
    // one transaction, so a crash or a kill in between leaves none of them. Inside a
    // batch a set returns true once it is staged in the file's transaction; reads see
    // the staged values. Batches nest; the outermost CommitBatch commits and returns
    // whether the batch is in the file. When the file fails during a batch, the whole
    // batch stays pending in memory and is written through later in one transaction.
    void BeginBatch();
    bool CommitBatch();
    bool InBatch() const { return batchDepth_ > 0; }

    // Called after every accepted set (saved, or kept in memory).
    void SetWriteListener(WriteListener listener) { listener_ = std::move(listener); }
    void SetSavingListener(SavingListener listener) { savingListener_ = std::move(listener); }
    // Receives warnings and errors; the default prints them to stderr.
    void SetMessageSink(MessageSink sink);

    static const char* TypeName(PrefType type);
    static std::optional<PrefType> ParseType(std::string_view name);
    // Shortest text that reads back as exactly the same float.
    static std::string FormatFloat(float value);
    // Keys are non-empty and hold no control characters (they are printed one per line).
    static bool IsValidKey(std::string_view key);
    // Why path cannot hold a store ("is a directory", ...), or empty when it can: it
    // is missing, a regular file or a link to one.
    static std::string RefusalReason(const std::string& path);

private:
    // One SQLite connection with the store's prepared statements.
    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* list = nullptr;
        sqlite3_stmt* dataVersion = nullptr;
        bool Prepare(std::string& reason);
        void Close();
    };
    enum class OpenResult { Ok, ReadOnlyFile, Broken, Locked, Unavailable };

    // Copies rows in one transaction on `to`: the given keys, or with keys null every
    // row (after emptying `to` when replace is set). `to` is unchanged on failure.
    static int CopyRows(Connection& from, Connection& to, const std::set<std::string, std::less<>>* keys, bool replace,
                        size_t& copied, std::string& error);
    OpenResult OpenFile(bool readOnly, int timeoutMs, std::string& reason, bool& fresh);
    // Opens the file for writing, moving a broken one aside; false with problem and reason.
    bool AttachForWriting(int timeoutMs, bool& fresh, PrefProblem& problem, std::string& reason);
    bool OpenMemory(std::string& reason);
    bool CopyFileToMemory(int timeoutMs);
    bool MoveAside(std::string& brokenPath, std::string& reason);
    void EnterPending(PrefProblem problem, const std::string& detail);
    bool TryWriteThrough(int timeoutMs);
    // The connection reads go to in the current state.
    Connection& Reader();
    // Reads key into a row through Reader(), turning to memory when the file fails.
    template <class Fn>
    auto WithRow(std::string_view key, Fn fn);
    void ReadFailed(int rc, const std::string& error);
    bool CanWrite(std::string_view key);
    // Runs the upsert with key, type and the value bindValue binds on the connections
    // the state calls for, then tells the listener; failures go to the message sink.
    bool Write(std::string_view key, PrefType type, const std::string& text,
               std::variant<int32_t, float, std::string> value, const std::function<int(sqlite3_stmt*)>& bindValue);
    void Report(const std::string& message) const;
    // The file failed during a batch: undo the batch's file transaction and keep all of
    // its keys pending, so they reach the file together once it can be written.
    void DropBatchFromFile();
    // The read copy: true when reads are answered from it (writable and memory stores),
    // after reloading it when another program has written the file since it was filled.
    bool Cached();
    // The file's data version into version; SQLITE_OK or the error.
    int ReadDataVersion(int64_t& version);
    // Refills the read copy from the connection reads would go to.
    void LoadCache();
    const std::variant<int32_t, float, std::string>* CachedValue(std::string_view key) const;

    Connection file_;
    Connection memory_; // the values while Pending or in Memory; a mirror of the file while Saving
    PrefState state_ = PrefState::Closed;
    PrefProblem problem_ = PrefProblem::None;
    std::string problemText_;
    std::string path_;     // as given, for messages
    std::string filePath_; // the file itself (links resolved)
    bool fileHasTable_ = false;
    std::set<std::string, std::less<>> dirty_;
    double nextRetry_ = 0.0;
    bool retryScheduled_ = false;
    int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
    int batchDepth_ = 0;
    bool batchInFile_ = false; // the batch's transaction is open on the file
    std::set<std::string, std::less<>> batchKeys_;
    std::map<std::string, std::variant<int32_t, float, std::string>, std::less<>> cache_;
    int64_t cacheVersion_ = 0; // the file's data version when cache_ was filled from it
    WriteListener listener_;
    SavingListener savingListener_;
    MessageSink sink_;
};

} // namespace engine
