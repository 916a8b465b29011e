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
    // written); the store then stays closed. Reopening closes the previous file first.
    bool open(const std::filesystem::path& folder);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // The file in use; empty while closed.
    const std::filesystem::path& filePath() const { return path_; }

    // Setters return once the value is committed: from then on it survives a kill of the
    // process (not a power loss before the next flush). A write that fails is logged as an
    // error and returns false; so does any call on a closed store.
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    // Values are typed: a key missing, or stored as another type, reads as the default.
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;

    bool hasKey(std::string_view key) const;
    // Both return true when the store no longer holds the key(s), including when it never did.
    bool deleteKey(std::string_view key);
    bool deleteAll();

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
    bool write(sqlite3_stmt* statement, std::string_view action, std::string_view key, BindValue bindValue);
    template <class ReadValue>
    void read(std::string_view key, int storageClass, ReadValue readValue) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    Statement upsert_;
    Statement select_;
    Statement delete_;
    Statement deleteAll_;
};

}  // namespace eng
