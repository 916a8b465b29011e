#include "engine/services/preference_store.h"

#include <sqlite3.h>

#include <cmath>

#include "engine/services/log.h"

namespace eng {
namespace {

// The value column has no declared type, so SQLite keeps each value in the storage class
// it was bound with (INTEGER, REAL, TEXT); that class is the preference's type, and 3.0f
// stays a float rather than becoming the integer 3. WITHOUT ROWID: the key is the only
// index the table needs.
constexpr const char* kCreateTableSql =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
constexpr const char* kSelectSql = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
// Copies inside the database, so the value keeps its storage class and its bytes.
constexpr const char* kCopySql = "INSERT OR REPLACE INTO prefs (key, value) SELECT ?2, value FROM prefs WHERE key = ?1";

// Durability: WAL with synchronous=NORMAL. A commit returns after its frames are written
// to the -wal file with write(), so they sit in the operating system's page cache; a kill
// of the process cannot take them back, and the next open replays the log. Only a power
// loss or kernel crash can lose the last commits (never corrupting the file), because
// NORMAL syncs at checkpoints rather than at every commit. FULL would add an fsync to
// every setter, milliseconds on phone flash, for a guarantee the game does not ask for;
// flush() is the explicit sync point instead.
constexpr const char* kSynchronousSql = "PRAGMA synchronous=NORMAL";

// Resets a kept statement and drops its bindings when a call is done with it, so the next
// call starts clean and no bound pointer outlives the caller's string.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL, not "".
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Codes that blame the file itself. SQLITE_ERROR comes from preparing the store's
// statements against a file that holds a 'prefs' table of another shape: a database, but
// not ours.
bool isBadFileCode(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_ERROR:
            return true;
        default:
            return false;
    }
}

std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

WriteProblem problemOf(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
            return WriteProblem::DiskFull;
        case SQLITE_READONLY:
            return WriteProblem::ReadOnly;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return WriteProblem::InUse;
        default:
            return WriteProblem::Failed;
    }
}

constexpr const char* kSidecarSuffixes[] = {"-wal", "-shm"};
constexpr int kAnyStorageClass = 0;

}  // namespace

const char* describe(WriteProblem problem) {
    switch (problem) {
        case WriteProblem::None:
            return "saved";
        case WriteProblem::DiskFull:
            return "the disk is full";
        case WriteProblem::ReadOnly:
            return "the save file is read-only";
        case WriteProblem::InUse:
            return "the save file is in use";
        case WriteProblem::NotOpen:
            return "the save file could not be opened";
        case WriteProblem::Failed:
            return "the save file cannot be written";
    }
    return "?";
}

void PreferenceStore::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
    close();
}

bool PreferenceStore::open(const std::filesystem::path& folder) {
    close();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::error("PreferenceStore: cannot create the data folder '" + folder.string() +
                   "': " + ec.message());
        return false;
    }
    path_ = folder / kFileName;

    std::string problem;
    OpenResult result = openFile(problem);
    if (result == OpenResult::BadFile) {
        // Moved while still open: closing first would let SQLite replay or delete the bad
        // file's -wal, and what the player had would be lost.
        std::filesystem::path aside;
        bool moved = moveAside(aside);
        closeFile();
        if (!moved) {
            Log::error("PreferenceStore: preferences file '" + path_.string() + "' is unusable (" + problem +
                       ") and could not be moved aside");
            close();
            return false;
        }
        Log::error("PreferenceStore: preferences file '" + path_.string() + "' is unusable (" + problem +
                   "); moved it to '" + aside.string() + "' and started with empty preferences");
        result = openFile(problem);
    }
    if (result != OpenResult::Ok) {
        Log::error("PreferenceStore: cannot open preferences file '" + path_.string() + "': " + problem);
        close();
        return false;
    }
    // SQLite falls back to reading when the system refuses writing; say so now, not at
    // the first lost save.
    readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
    if (readOnly_) {
        Log::error("PreferenceStore: preferences file '" + path_.string() +
                   "' can only be opened read-only; nothing will be saved");
    }
    return true;
}

void PreferenceStore::close() {
    closeFile();
    path_.clear();
    readOnly_ = false;
    loggedProblem_ = WriteProblem::None;
}

void PreferenceStore::closeFile() {
    upsert_.reset();
    select_.reset();
    delete_.reset();
    deleteAll_.reset();
    copy_.reset();
    // Closing the last connection checkpoints the log into the main file and removes it.
    sqlite3_close(db_);
    db_ = nullptr;
}

// Checks come before anything that writes, so a file that turns out not to be ours is
// moved aside exactly as it was found. On failure the connection stays open for open() to
// move the file aside or close it.
PreferenceStore::OpenResult PreferenceStore::openFile(std::string& problem) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(path_, ec);
    // NOMUTEX: the store is main-thread only, so SQLite's per-connection lock is pure cost.
    constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    std::string check;
    std::string mode;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, kFlags, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_extended_result_codes(db_, 1);
    // The first read of the header is where garbage shows as SQLITE_NOTADB. quick_check
    // then reads every page once: cheap for a file of preferences, and it finds damage a
    // lucky read of the first page would miss.
    if (rc == SQLITE_OK) rc = queryText("PRAGMA quick_check", check);
    if (rc == SQLITE_OK && check != "ok") {
        problem = "failed its integrity check: " + check;
        return OpenResult::BadFile;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kCreateTableSql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = prepare(kUpsertSql, upsert_);
    if (rc == SQLITE_OK) rc = prepare(kSelectSql, select_);
    if (rc == SQLITE_OK) rc = prepare(kDeleteSql, delete_);
    if (rc == SQLITE_OK) rc = prepare(kDeleteAllSql, deleteAll_);
    if (rc == SQLITE_OK) rc = prepare(kCopySql, copy_);
    if (rc == SQLITE_OK) rc = queryText("PRAGMA journal_mode=WAL", mode);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kSynchronousSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        problem = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // Only a file that is itself bad is moved aside: a busy lock or a full disk leaves
        // the player's preferences where they are.
        if (existed && isBadFileCode(rc)) return OpenResult::BadFile;
        closeFile();
        return OpenResult::Failed;
    }
    if (mode != "wal") {
        Log::warning("PreferenceStore: '" + path_.string() + "' runs in journal mode '" + mode +
                     "' instead of WAL; values still survive a killed process, more slowly");
    }
    return OpenResult::Ok;
}

int PreferenceStore::prepare(const char* sql, Statement& out) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    out.reset(statement);
    return rc;
}

int PreferenceStore::queryText(const char* sql, std::string& out) {
    Statement statement;
    int rc = prepare(sql, statement);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement.get(), 0);
        out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool PreferenceStore::moveAside(std::filesystem::path& aside) {
    std::filesystem::path base;
    for (int n = 1;; ++n) {
        base = withSuffix(path_, ".corrupt-" + std::to_string(n));
        std::error_code ec;
        bool taken = std::filesystem::exists(base, ec);
        for (const char* suffix : kSidecarSuffixes)
            taken = taken || std::filesystem::exists(withSuffix(base, suffix), ec);
        if (!taken) break;
    }
    std::error_code ec;
    std::filesystem::rename(path_, base, ec);
    if (ec) return false;
    // The log and index belong to the bad file: left behind, SQLite would apply them to
    // the fresh one.
    for (const char* suffix : kSidecarSuffixes) {
        std::filesystem::path sidecar = withSuffix(path_, suffix);
        if (std::filesystem::exists(sidecar, ec))
            std::filesystem::rename(sidecar, withSuffix(base, suffix), ec);
        if (ec) return false;
    }
    aside = base;
    return true;
}

template <class BindValue>
WriteResult PreferenceStore::write(sqlite3_stmt* statement, std::string_view action, std::string_view key,
                                   BindValue bindValue) {
    if (db_ == nullptr) {
        return writeFailed(WriteProblem::NotOpen,
                           "cannot " + std::string(action) + " '" + std::string(key) + "': the store is not open");
    }
    StatementUse use(statement);
    int rc = bindText(statement, 1, key);
    if (rc == SQLITE_OK) rc = bindValue(statement);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        writeSucceeded();
        return {};
    }
    return writeFailed(problemOf(rc), "cannot " + std::string(action) + " '" + std::string(key) + "' in '" +
                                          path_.string() + "': " + sqlite3_errmsg(db_));
}

WriteResult PreferenceStore::writeFailed(WriteProblem problem, const std::string& what) {
    // A full disk fails every save of a session: the first says it, the rest would bury
    // the log.
    if (problem != loggedProblem_) Log::error("PreferenceStore: " + what);
    loggedProblem_ = problem;
    return {problem};
}

void PreferenceStore::writeSucceeded() {
    if (loggedProblem_ == WriteProblem::None) return;
    loggedProblem_ = WriteProblem::None;
    Log::info("PreferenceStore: writing to '" + path_.string() + "' works again");
}

WriteResult PreferenceStore::setInt(std::string_view key, int value) {
    return write(upsert_.get(), "save", key,
                 [value](sqlite3_stmt* s) { return sqlite3_bind_int(s, 2, value); });
}

WriteResult PreferenceStore::setFloat(std::string_view key, float value) {
    // SQLite stores NaN as NULL, which would read back as a key without a type.
    if (std::isnan(value)) {
        Log::error("PreferenceStore: cannot save '" + std::string(key) + "': the value is not a number");
        return {WriteProblem::Failed};
    }
    return write(upsert_.get(), "save", key,
                 [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 2, value); });
}

WriteResult PreferenceStore::setString(std::string_view key, std::string_view value) {
    return write(upsert_.get(), "save", key, [value](sqlite3_stmt* s) { return bindText(s, 2, value); });
}

WriteResult PreferenceStore::copyValue(std::string_view from, std::string_view to) {
    return write(copy_.get(), "copy", from, [to](sqlite3_stmt* s) { return bindText(s, 2, to); });
}

WriteResult PreferenceStore::deleteKey(std::string_view key) {
    return write(delete_.get(), "delete", key, [](sqlite3_stmt*) { return SQLITE_OK; });
}

WriteResult PreferenceStore::deleteAll() {
    if (db_ == nullptr)
        return writeFailed(WriteProblem::NotOpen, "cannot delete all preferences: the store is not open");
    StatementUse use(deleteAll_.get());
    const int rc = sqlite3_step(deleteAll_.get());
    if (rc == SQLITE_DONE) {
        writeSucceeded();
        return {};
    }
    return writeFailed(problemOf(rc),
                       "cannot delete all preferences in '" + path_.string() + "': " + sqlite3_errmsg(db_));
}

template <class ReadValue>
void PreferenceStore::read(std::string_view key, int storageClass, ReadValue readValue) const {
    if (db_ == nullptr) return;
    sqlite3_stmt* statement = select_.get();
    StatementUse use(statement);
    int rc = bindText(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        if (storageClass == kAnyStorageClass || sqlite3_column_type(statement, 0) == storageClass)
            readValue(statement);
        return;
    }
    if (rc != SQLITE_DONE) {
        Log::error("PreferenceStore: cannot read '" + std::string(key) + "' from '" + path_.string() +
                   "': " + sqlite3_errmsg(db_));
    }
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
    int value = defaultValue;
    read(key, SQLITE_INTEGER, [&](sqlite3_stmt* row) { value = sqlite3_column_int(row, 0); });
    return value;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    float value = defaultValue;
    read(key, SQLITE_FLOAT,
         [&](sqlite3_stmt* row) { value = static_cast<float>(sqlite3_column_double(row, 0)); });
    return value;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    std::string value(defaultValue);
    read(key, SQLITE_TEXT, [&](sqlite3_stmt* row) {
        // Text first, then its length: the length is of the text in the form just asked for.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        value.assign(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    });
    return value;
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return typeOf(key) != ValueType::None;
}

ValueType PreferenceStore::typeOf(std::string_view key) const {
    ValueType type = ValueType::None;
    read(key, kAnyStorageClass, [&](sqlite3_stmt* row) {
        switch (sqlite3_column_type(row, 0)) {
            case SQLITE_INTEGER:
                type = ValueType::Integer;
                break;
            case SQLITE_FLOAT:
                type = ValueType::Float;
                break;
            case SQLITE_TEXT:
                type = ValueType::Text;
                break;
            case SQLITE_BLOB:
                type = ValueType::Blob;
                break;
            default:
                // Only a file written by other means holds NULL: the setters never bind it.
                type = ValueType::Null;
                break;
        }
    });
    return type;
}

bool PreferenceStore::flush() {
    if (db_ == nullptr) {
        Log::error("PreferenceStore: cannot flush: the store is not open");
        return false;
    }
    // TRUNCATE also empties the -wal file, so it does not stay at its largest size.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    Log::error("PreferenceStore: cannot flush '" + path_.string() + "': " + sqlite3_errmsg(db_));
    return false;
}

}  // namespace eng
