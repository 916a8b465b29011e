/*
 * Sends each log line to standard error, to log.txt and to the registered sinks, in that order.
 * The settings live in one LogState, whose mutex the Log functions here hold while they work, so
 * lines from several threads do not mix. LogCapture registers a sink that collects lines in
 * storage with its own mutex, for later queries.
 */
#include "engine/services/log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool toStandardError = true;
    int nextSinkId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStandardError) {
        // A string_view need not end in a null, so the length is passed along.
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << '[' << logLevelName(level) << "] " << text << '\n';
        s.file.flush();
    }
    LogLine line{level, std::string(text)};
    // Sinks run with the mutex held, so a sink must not call back into Log: one thread cannot lock
    // a std::mutex twice.
    for (auto& [id, sink] : s.sinks) sink(line);
}

// An empty folder ends file logging. If the file cannot be opened it stays closed, and write skips
// it.
void Log::setFileFolder(const std::filesystem::path& folder) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.file.close();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    s.file.open(folder / "log.txt", std::ios::app);
}

void Log::setStandardErrorEnabled(bool enabled) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.toStandardError = enabled;
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

struct LogCapture::Shared {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

LogCapture::LogCapture() : shared_(new Shared) {
    Shared* shared = shared_;
    sinkId_ = Log::addSink([shared](const LogLine& line) {
        std::lock_guard lock(shared->mutex);
        shared->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // Removal comes first: it waits for a write in progress, and after it no sink call can reach
    // the memory freed next.
    Log::removeSink(sinkId_);
    delete shared_;
}

bool LogCapture::contains(std::string_view substring) const { return count(substring) > 0; }

int LogCapture::count(std::string_view substring) const {
    std::lock_guard lock(shared_->mutex);
    int n = 0;
    // Adds 1 per matching line, not per occurrence.
    for (const auto& line : shared_->lines) n += line.text.find(substring) != std::string::npos;
    return n;
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lines;
}

void LogCapture::clear() {
    std::lock_guard lock(shared_->mutex);
    shared_->lines.clear();
}

}  // namespace eng
