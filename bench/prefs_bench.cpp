// Preference writes through PreferenceStore beside a bare SQLite insert-or-replace with the
// same settings (WAL, synchronous=NORMAL, one prepared statement), so the ratio shows what
// the store itself costs. Counters give the median, 99th and 99.9th percentile and the
// worst single write in microseconds: the time column is a mean and hides the rare slow
// commit (an automatic checkpoint, which syncs).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/log.h"
#include "engine/services/preference_store.h"

namespace {

namespace fs = std::filesystem;

// Sets both the fixed iteration count of the benchmarks here and the room Latencies reserves. At
// 20000 samples the 99.9th percentile still has 19 slower writes above it, so it does not rest on
// a single outlier.
constexpr int kWrites = 20000;
constexpr size_t kStringBytes = 1024;

// Declare it before the database that lives in it: locals are destroyed in reverse order, so the
// database closes before its files are deleted. The process id and name keep concurrent runs and
// the separate benchmarks apart.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& name)
        : path_(fs::temp_directory_path() / ("prefs-bench-" + std::to_string(getpid()) + "-" + name)) {
        // A process id can come round again, so leftovers are cleared first and the run starts
        // from an empty database.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~BenchFolder() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class Latencies {
public:
    // Reserved up front so growing the vector does not add copying to the benchmark's own time
    // column.
    Latencies() { samples_.reserve(kWrites); }

    template <class Write>
    void time(Write&& write) {
        auto start = std::chrono::steady_clock::now();
        write();
        // The clock is read while the argument is evaluated, before push_back runs, so storing the
        // sample is not part of it.
        samples_.push_back(std::chrono::steady_clock::now() - start);
    }

    // Call once the loop is over: it sorts the samples in place, which loses their order in time,
    // and it needs at least one.
    void report(benchmark::State& state) {
        std::sort(samples_.begin(), samples_.end());
        auto at = [&](double fraction) {
            // With 20000 samples, 0.5 picks index 10000 and 0.99 picks 19800; 1.0 gives 20000, one
            // past the end, which the min brings back to 19999, the slowest write.
            size_t index = std::min(samples_.size() - 1, static_cast<size_t>(fraction * samples_.size()));
            return std::chrono::duration<double, std::micro>(samples_[index]).count();
        };
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["p999_us"] = at(0.999);
        state.counters["max_us"] = at(1.0);
    }

private:
    std::vector<std::chrono::steady_clock::duration> samples_;
};

// The text changes on every write, as a saved profile would, so nothing is a no-op.
void vary(std::string& text, int i) {
    // Overwrites one byte in place, so the length stays fixed; with 1024 bytes, i = 1025 puts 'l'
    // at index 1.
    text[static_cast<size_t>(i) % text.size()] = static_cast<char>('a' + i % 26);
}

void BM_PrefStoreSetInt(benchmark::State& state) {
    BenchFolder folder("store-int");
    eng::PreferenceStore store;
    if (!store.open(folder.path())) return state.SkipWithError("cannot open the store");
    Latencies latencies;
    int i = 0;
    for (auto _ : state) latencies.time([&] { benchmark::DoNotOptimize(store.setInt("coins", ++i)); });
    latencies.report(state);
}

void BM_PrefStoreSetString1K(benchmark::State& state) {
    BenchFolder folder("store-string");
    eng::PreferenceStore store;
    if (!store.open(folder.path())) return state.SkipWithError("cannot open the store");
    std::string text(kStringBytes, 'x');
    Latencies latencies;
    int i = 0;
    for (auto _ : state) {
        // Done outside the timed lambda, so the edit counts in the time column but not in the
        // percentiles.
        vary(text, ++i);
        latencies.time([&] { benchmark::DoNotOptimize(store.setString("profile", text)); });
    }
    latencies.report(state);
}

// The same table, settings and statement as the store, with nothing around them.
class BareSqlite {
public:
    // Return codes are not checked one by one: if the open or the table creation fails, preparing
    // the insert fails too and leaves upsert_ null, which ok() reports.
    explicit BareSqlite(const fs::path& folder) {
        sqlite3_open_v2((folder / "bare.db").c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // The value column has no declared type, so integers and text are stored as bound. WITHOUT
        // ROWID keeps the row in the primary key's own tree, so a write has no second index to
        // update.
        sqlite3_exec(db_, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", nullptr,
                     nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &upsert_,
                           nullptr);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    ~BareSqlite() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    bool ok() const { return upsert_ != nullptr; }

    bool setInt(const char* key, int value) {
        // SQLITE_STATIC makes SQLite use the caller's buffer without copying it. That holds
        // because step() runs before the caller's data can go away, and both parameters are bound
        // again before the next step.
        sqlite3_bind_text(upsert_, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, value);
        return step();
    }
    bool setString(const char* key, const std::string& value) {
        sqlite3_bind_text(upsert_, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        return step();
    }

private:
    // No transaction is opened around it, so each insert commits by itself within sqlite3_step,
    // and that commit is part of the measured time.
    bool step() {
        bool done = sqlite3_step(upsert_) == SQLITE_DONE;
        // A stepped statement must be reset before it takes new bindings, so this runs whether or
        // not the insert succeeded.
        sqlite3_reset(upsert_);
        return done;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

void BM_PrefBareSqliteSetInt(benchmark::State& state) {
    BenchFolder folder("bare-int");
    BareSqlite bare(folder.path());
    if (!bare.ok()) return state.SkipWithError("cannot open the bare database");
    Latencies latencies;
    int i = 0;
    for (auto _ : state) latencies.time([&] { benchmark::DoNotOptimize(bare.setInt("coins", ++i)); });
    latencies.report(state);
}

void BM_PrefBareSqliteSetString1K(benchmark::State& state) {
    BenchFolder folder("bare-string");
    BareSqlite bare(folder.path());
    if (!bare.ok()) return state.SkipWithError("cannot open the bare database");
    // Same starting text and same sequence of edits as the store's benchmark, so both write
    // identical bytes.
    std::string text(kStringBytes, 'x');
    Latencies latencies;
    int i = 0;
    for (auto _ : state) {
        vary(text, ++i);
        latencies.time([&] { benchmark::DoNotOptimize(bare.setString("profile", text)); });
    }
    latencies.report(state);
}

// The fixed count replaces the library's own choice of iterations, so the percentiles of store and
// bare SQLite come from equally many writes.
BENCHMARK(BM_PrefStoreSetInt)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefBareSqliteSetInt)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefStoreSetString1K)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefBareSqliteSetString1K)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
