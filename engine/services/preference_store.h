// PreferenceStore: the game's saved integers, floats and strings by key, kept in an SQLite
// file (prefs.db) in the data folder, so that a value survives the process being killed.
// It is not a save-game format or a cache for per-frame reads: every call is a database
// round trip of a few microseconds. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Why a write was not committed. The texts of describe() are for the player's notice.
enum class WriteProblem { None, DiskFull, ReadOnly, InUse, NotOpen, Failed };
// "the disk is full", "the save file is read-only", "the save file is in use", ...
const char* describe(WriteProblem problem);

// What a setter or delete did: true once committed, else why not.
struct WriteResult {
    WriteProblem problem = WriteProblem::None;
    explicit operator bool() const { return problem == WriteProblem::None; }
    friend bool operator==(WriteResult, WriteResult) = default;
};

// The storage class a key's value is held in; None when the key is absent.
enum class ValueType { None, Integer, Float, Text, Blob, Null };

class PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.db";

    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens <folder>/prefs.db, creating the folder and the file when missing. A file that
    // is corrupt, not a database or unreadable is renamed to prefs.db.corrupt-<n> (with its
    // -wal and -shm), an error is logged, and the store starts empty. Returns false, after
    // logging why, only when no usable file could be had at all (e.g. the folder cannot be
    // written); the store then stays closed. A file the system lets it read but not write
    // opens read-only, with an error logged at once. Reopening closes the previous file first.
    bool open(const std::filesystem::path& folder);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // Open, but every write will fail with WriteProblem::ReadOnly.
    bool isReadOnly() const { return readOnly_; }
    // The file in use; empty while closed.
    const std::filesystem::path& filePath() const { return path_; }

    // Setters return once the value is committed: from then on it survives a kill of the
    // process (not a power loss before the next flush). A write that fails, or any write
    // on a closed store, returns why; the log gets one error line when writes start to
    // fail for a reason, not one per attempt, and one line when they succeed again.
    WriteResult setInt(std::string_view key, int value);
    WriteResult setFloat(std::string_view key, float value);
    WriteResult setString(std::string_view key, std::string_view value);
    // Sets `to` to the value of `from` exactly as stored, whatever its type (an integer,
    // or bytes that are not text, stay so). Does nothing when `from` is absent.
    WriteResult copyValue(std::string_view from, std::string_view to);

    // Values are typed: a key missing, or stored as another type, reads as the default.
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;

    bool hasKey(std::string_view key) const;
    ValueType typeOf(std::string_view key) const;
    // Both succeed when the store no longer holds the key(s), including when it never did.
    WriteResult deleteKey(std::string_view key);
    WriteResult deleteAll();

    // Moves every committed value from the write-ahead log into the main file and syncs it
    // to storage, so it also survives a power loss. Slow (milliseconds on a phone): call it
    // at moments the game chooses, not after each setter.
    bool flush();

private:
    enum class OpenResult { Ok, BadFile, Failed };
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    OpenResult openFile(std::string& problem);
    void closeFile();
    bool moveAside(std::filesystem::path& aside);
    int prepare(const char* sql, Statement& out);
    int queryText(const char* sql, std::string& out);
    template <class BindValue>
    WriteResult write(sqlite3_stmt* statement, std::string_view action, std::string_view key,
                      BindValue bindValue);
    WriteResult writeFailed(WriteProblem problem, const std::string& what);
    void writeSucceeded();
    template <class ReadValue>
    void read(std::string_view key, int storageClass, ReadValue readValue) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    Statement upsert_;
    Statement select_;
    Statement delete_;
    Statement deleteAll_;
    Statement copy_;
    bool readOnly_ = false;
    // The reason last logged for a failed write; None once a write has succeeded since.
    WriteProblem loggedProblem_ = WriteProblem::None;
};

}  // namespace eng
