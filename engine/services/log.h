// The engine's log: info, warning and error lines to standard error, to log.txt in the
// data folder once one is set, and to any sinks that tests or the runner attach.
// Main-thread only except where noted; lines keep the game's exact texts.
#pragma once

#include <functional>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

const char* logLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    // Safe from any thread: lines from several threads do not interleave.
    static void write(LogLevel level, std::string_view text);

    // Appends to <folder>/log.txt from now on; an empty path stops file logging.
    static void setFileFolder(const std::filesystem::path& folder);
    static void setStandardErrorEnabled(bool enabled);

    // Returns an id for removeSink. Sinks are called under the log's lock: keep them short.
    static int addSink(Sink sink);
    static void removeSink(int id);
};

// Collects every line written while it lives; tests read `lines`.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(std::string_view substring) const;
    int count(std::string_view substring) const;
    std::vector<LogLine> lines() const;
    void clear();

private:
    int sinkId_;
    struct Shared;
    Shared* shared_;
};

}  // namespace eng
