/*
 * Exercises PreferenceStore against real SQLite files in a scratch folder, from plain round trips
 * to killed processes, damaged files and locks held by a second connection. The tests share a
 * fixture that supplies the folder and captures the log, because much of the store's contract is
 * what it logs and how often. Each test makes its own stores, and many close one and open another
 * on the same folder, so that values have to come back from disk. The two parameterized suites run
 * one test body over a table of cases: pairs of stored and requested types, and functions that
 * plant a bad prefs.db.
 */
#include "engine/services/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <limits>

#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Stores are locals of the test bodies, so they close before these members are destroyed, and the
// capture is already running when the first store opens.
class PreferenceStoreTest : public testing::Test {
protected:
    fs::path dbPath() const { return folder_ / PreferenceStore::kFileName; }
    // Mirrors the naming in moveAside, which counts up from 1 until neither the name nor its -wal
    // and -shm forms are taken.
    fs::path asidePath(int n) const { return folder_ / ("prefs.db.corrupt-" + std::to_string(n)); }

    ScratchFolder folder_;
    LogCapture log_;
};

TEST_F(PreferenceStoreTest, ValuesReadBackExactlyAfterReopen) {
    // The explicit length keeps the bytes after the NUL; built from the literal alone, the string
    // would end at "a".
    const std::string withNul("a\0b", 3);
    const std::string kilobyte(1024, 'x');
    {
        PreferenceStore store;
        ASSERT_TRUE(store.open(folder_.path()));
        EXPECT_TRUE(store.setInt("min", INT_MIN));
        EXPECT_TRUE(store.setInt("max", INT_MAX));
        // The store widens a float to SQLite's 8-byte REAL and narrows it on reading. A double
        // holds every float exactly, so even the smallest denormal must come back equal.
        EXPECT_TRUE(store.setFloat("tiny", std::numeric_limits<float>::denorm_min()));
        EXPECT_TRUE(store.setFloat("negative", -1234.5678f));
        EXPECT_TRUE(store.setFloat("infinite", std::numeric_limits<float>::infinity()));
        // A default string_view has a null data pointer. bindText replaces it with "", so the row
        // holds empty text and the later read gives "" instead of "default".
        EXPECT_TRUE(store.setString("empty", std::string_view{}));
        EXPECT_TRUE(store.setString("nul", withNul));
        EXPECT_TRUE(store.setString("unicode", "Gr\u00fc\u00dfe \u2603"));
        EXPECT_TRUE(store.setString("kilobyte", kilobyte));
        // Keys are bound as parameters and never pasted into the SQL, so this one is stored like
        // any other.
        EXPECT_TRUE(store.setString("it's; DROP TABLE prefs;--", "quotes are data"));
    }
    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    EXPECT_EQ(store.getInt("min"), INT_MIN);
    EXPECT_EQ(store.getInt("max"), INT_MAX);
    EXPECT_EQ(store.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.getFloat("negative"), -1234.5678f);
    EXPECT_EQ(store.getFloat("infinite"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.getString("empty", "default"), "");
    EXPECT_EQ(store.getString("nul"), withNul);
    EXPECT_EQ(store.getString("unicode"), "Gr\u00fc\u00dfe \u2603");
    EXPECT_EQ(store.getString("kilobyte"), kilobyte);
    EXPECT_EQ(store.getString("it's; DROP TABLE prefs;--"), "quotes are data");
    // Covers both opens, so a fallback from WAL to another journal mode, which logs a warning,
    // would fail here too.
    EXPECT_FALSE(log_.contains("PreferenceStore"));
}

enum class Kind { Int, Float, String };

struct MismatchCase {
    Kind stored;
    Kind read;
};

class PreferenceTypeMismatchTest : public PreferenceStoreTest,
                                   public testing::WithParamInterface<MismatchCase> {};

// Values that another type could mistake for its own: 3 and 3.0, and the text "3".
TEST_P(PreferenceTypeMismatchTest, ReadingAnotherTypeGivesTheDefault) {
    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    switch (GetParam().stored) {
        case Kind::Int:
            store.setInt("k", 3);
            break;
        case Kind::Float:
            store.setFloat("k", 3.0f);
            break;
        case Kind::String:
            store.setString("k", "3");
            break;
    }
    // Proves the row exists, so the default read below can only come from the type check in
    // read(), not from a missing key.
    ASSERT_TRUE(store.hasKey("k"));
    switch (GetParam().read) {
        case Kind::Int:
            EXPECT_EQ(store.getInt("k", -7), -7);
            break;
        case Kind::Float:
            EXPECT_EQ(store.getFloat("k", -7.5f), -7.5f);
            break;
        case Kind::String:
            EXPECT_EQ(store.getString("k", "fallback"), "fallback");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllPairs, PreferenceTypeMismatchTest,
    testing::Values(MismatchCase{Kind::Int, Kind::Float}, MismatchCase{Kind::Int, Kind::String},
                    MismatchCase{Kind::Float, Kind::Int}, MismatchCase{Kind::Float, Kind::String},
                    MismatchCase{Kind::String, Kind::Int}, MismatchCase{Kind::String, Kind::Float}));

// The upsert replaces the whole row, storage class included: after 4 becomes "four", the integer
// read finds text and returns -1.
TEST_F(PreferenceStoreTest, SettingAKeyAgainReplacesValueAndType) {
    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    store.setInt("level", 4);
    store.setString("level", "four");
    EXPECT_EQ(store.getInt("level", -1), -1);
    EXPECT_EQ(store.getString("level"), "four");
}

TEST_F(PreferenceStoreTest, DeletedKeysStayGoneAfterReopen) {
    {
        PreferenceStore store;
        ASSERT_TRUE(store.open(folder_.path()));
        EXPECT_FALSE(store.hasKey("a"));
        store.setInt("a", 1);
        store.setFloat("b", 2.f);
        store.setString("c", "3");
        EXPECT_TRUE(store.hasKey("a"));
        EXPECT_TRUE(store.deleteKey("a"));
        // A DELETE that matches no row still steps to SQLITE_DONE, which write() counts as
        // success.
        EXPECT_TRUE(store.deleteKey("never-set"));
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_TRUE(store.hasKey("b"));
    }
    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getFloat("b"), 2.f);
    EXPECT_TRUE(store.deleteAll());
    EXPECT_FALSE(store.hasKey("b"));
    EXPECT_FALSE(store.hasKey("c"));
    store.close();
    ASSERT_TRUE(store.open(folder_.path()));
    EXPECT_FALSE(store.hasKey("c"));
}

TEST_F(PreferenceStoreTest, CommittedValueSurvivesTheProcessBeingKilled) {
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Kept minimal: no gtest assertions in the child, only its way of dying.
        PreferenceStore store;
        bool saved =
            store.open(folder_.path()) && store.setInt("coins", 1234) && store.setString("name", "Hawk");
        // _exit leaves without unwinding or running exit handlers, so the child never tears down
        // its copy of the fixture or of gtest.
        if (!saved) _exit(1);
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Codes 1 (saving failed) and 2 (the signal did not kill) are normal exits, so both fail here.
    // The message prints the raw status, in which Linux shows exit code 1 as 256.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    // The child never closed the file, so its commits are still only in the log.
    ASSERT_TRUE(fs::exists(dbPath().string() + "-wal"));

    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    EXPECT_EQ(store.getInt("coins"), 1234);
    EXPECT_EQ(store.getString("name"), "Hawk");
}

TEST_F(PreferenceStoreTest, FlushMakesTheMainFileCompleteOnItsOwn) {
    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    // Copies prefs.db without its -wal, so the copy sees only what has reached the main file. Each
    // call needs a new name, because copy_file refuses an existing target.
    auto copyMainFileAndRead = [&](const std::string& name) {
        fs::create_directories(folder_ / name);
        fs::copy_file(dbPath(), folder_ / name / PreferenceStore::kFileName);
        PreferenceStore copy;
        EXPECT_TRUE(copy.open(folder_ / name));
        return copy.getInt("coins", -1);
    };

    store.setInt("coins", 50);
    // The table is created before the switch to WAL and so is in the main file already, while the
    // row is not: the copy opens normally and reads -1. One small commit is far below SQLite's
    // default automatic checkpoint of 1000 pages.
    EXPECT_EQ(copyMainFileAndRead("before"), -1) << "the value was expected to be in the log only";
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(copyMainFileAndRead("after"), 50);
}

// A bad-file kind: make plants it at the given path before the store opens. It returns void
// because gtest's ASSERT_ macros need that in the functions that use them.
struct BadFileCase {
    const char* name;
    void (*make)(const fs::path& dbPath);
};

void writeGarbage(const fs::path& path) {
    std::string bytes(8192, '\0');
    // Gives 7, 138, 13 and so on (269 wraps to 13), which cannot match the text that starts an
    // SQLite header.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
    writeFile(path, bytes);
    // Must follow the main file to its aside name with its bytes intact; left behind, it would sit
    // beside the fresh database.
    writeFile(path.string() + "-wal", "stale log of the bad file");
}

void writeText(const fs::path& path) {
    writeFile(path, "{\"coins\": 5}\n");
}

// A real store whose pages after the first are overwritten: the header and schema read
// fine, so only a check of the pages finds the damage.
void damagePages(const fs::path& path) {
    {
        PreferenceStore store;
        ASSERT_TRUE(store.open(path.parent_path()));
        // Over 100 bytes a row makes more than 20000 bytes, well past the 12288 asserted below.
        // The store closes at the end of this scope, which checkpoints the rows into the main file
        // before it is read.
        for (int i = 0; i < 200; ++i) store.setString("key" + std::to_string(i), std::string(100, 'v'));
    }
    std::string bytes = readFile(path);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
    writeFile(path, bytes);
}

// A sound database that passes quick_check. CREATE TABLE IF NOT EXISTS leaves its table alone,
// then preparing the upsert fails for want of a key column, and that SQLITE_ERROR marks the file
// as bad.
void makeForeignDatabase(const fs::path& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, score INTEGER)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

void makeDirectory(const fs::path& path) {
    fs::create_directories(path);
    writeFile(path / "inside", "kept");
}

class PreferenceBadFileTest : public PreferenceStoreTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(PreferenceBadFileTest, BadFileIsMovedAsideAndTheStoreStartsEmpty) {
    GetParam().make(dbPath());
    // Taken before open(), which renames the original. A directory has no bytes to compare, so
    // that check is skipped for it.
    const bool isFile = fs::is_regular_file(dbPath());
    const std::string badBytes = isFile ? readFile(dbPath()) : "";
    const fs::path logPath = dbPath().string() + "-wal";
    const std::string badLog = fs::exists(logPath) ? readFile(logPath) : "";

    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    // One line must report the whole recovery, though it holds this path twice: alone and as the
    // start of the aside name.
    EXPECT_EQ(log_.count(dbPath().string()), 1);
    EXPECT_EQ(log_.lines().at(0).level, LogLevel::Error);
    ASSERT_TRUE(fs::exists(asidePath(1)));
    EXPECT_TRUE(!isFile || readFile(asidePath(1)) == badBytes) << "the bad file was changed";
    EXPECT_TRUE(badLog.empty() || readFile(asidePath(1).string() + "-wal") == badLog)
        << "the bad log was lost";
    // key0 comes from damagePages and coins from writeText: nothing of the bad file may show
    // through.
    EXPECT_FALSE(store.hasKey("key0"));
    EXPECT_FALSE(store.hasKey("coins"));
    EXPECT_TRUE(store.setInt("coins", 9));

    store.close();
    log_.clear();
    ASSERT_TRUE(store.open(folder_.path()));
    EXPECT_EQ(store.getInt("coins"), 9);
    EXPECT_FALSE(log_.contains("PreferenceStore"));
    // The replacement is a good file, so a second open must not move it aside as well.
    EXPECT_FALSE(fs::exists(asidePath(2)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreferenceBadFileTest,
                         testing::Values(BadFileCase{"Garbage", writeGarbage}, BadFileCase{"Text", writeText},
                                         BadFileCase{"DamagedPages", damagePages},
                                         BadFileCase{"ForeignDatabase", makeForeignDatabase},
                                         BadFileCase{"Directory", makeDirectory}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, EachBadFileKeepsItsOwnAsideName) {
    // The store closes at the end of each pass, leaving a valid prefs.db that the next pass
    // overwrites. The second move finds suffix 1 taken and uses 2.
    for (const char* contents : {"first bad file", "second bad file"}) {
        writeFile(dbPath(), contents);
        PreferenceStore store;
        ASSERT_TRUE(store.open(folder_.path()));
    }
    EXPECT_EQ(readFile(asidePath(1)), "first bad file");
    EXPECT_EQ(readFile(asidePath(2)), "second bad file");
}

TEST_F(PreferenceStoreTest, FileLockedByAnotherProcessIsLeftInPlace) {
    {
        PreferenceStore store;
        ASSERT_TRUE(store.open(folder_.path()));
        store.setInt("coins", 7);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM prefs", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);

    PreferenceStore store;
    EXPECT_FALSE(store.open(folder_.path()));
    EXPECT_TRUE(log_.contains(dbPath().string()));
    EXPECT_FALSE(fs::exists(asidePath(1)));

    sqlite3_close(other);
    ASSERT_TRUE(store.open(folder_.path()));
    EXPECT_EQ(store.getInt("coins"), 7);
}

TEST_F(PreferenceStoreTest, WriteBlockedByAnotherConnectionIsLoggedAndReported) {
    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    store.setInt("coins", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once. In WAL mode readers are not blocked, which is why getInt below
    // still returns the committed 1.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_EQ(store.setInt("coins", 2), WriteResult{WriteProblem::InUse});
    // Fails for the same reason as the save, so writeFailed stays silent; the substring counted
    // next would match a delete message too.
    EXPECT_EQ(store.deleteKey("coins"), WriteResult{WriteProblem::InUse});
    // One line for the reason, not one per attempt.
    EXPECT_EQ(log_.count("'coins' in '" + dbPath().string() + "'"), 1);
    EXPECT_EQ(store.getInt("coins"), 1);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.setInt("coins", 3));
    EXPECT_EQ(store.getInt("coins"), 3);
    EXPECT_TRUE(log_.contains("works again"));
}

TEST_F(PreferenceStoreTest, UnusableFolderFailsOpenAndLaterWritesAreLogged) {
    // A plain file where a parent folder is needed makes create_directories fail, so open() gives
    // up before touching SQLite.
    writeFile(folder_ / "not-a-folder", "");
    PreferenceStore store;
    EXPECT_FALSE(store.open(folder_ / "not-a-folder" / "data"));
    EXPECT_TRUE(log_.contains("not-a-folder"));
    EXPECT_FALSE(store.isOpen());

    log_.clear();
    EXPECT_EQ(store.setInt("coins", 1), WriteResult{WriteProblem::NotOpen});
    EXPECT_EQ(store.setFloat("volume", 0.5f), WriteResult{WriteProblem::NotOpen});
    EXPECT_EQ(store.setString("name", "x"), WriteResult{WriteProblem::NotOpen});
    EXPECT_FALSE(store.flush());
    // The three writes share one line because their reason is the same; flush() logs each time and
    // adds the second.
    EXPECT_EQ(log_.count("not open"), 2);
    EXPECT_EQ(store.getInt("coins", 8), 8);
}

TEST_F(PreferenceStoreTest, NotANumberIsRefusedAndLogged) {
    PreferenceStore store;
    ASSERT_TRUE(store.open(folder_.path()));
    store.setFloat("volume", 0.5f);
    // Refused before any statement runs, so the earlier 0.5 stays in the row.
    EXPECT_FALSE(store.setFloat("volume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(log_.contains("'volume'"));
    EXPECT_EQ(store.getFloat("volume"), 0.5f);
}

}  // namespace
}  // namespace eng
