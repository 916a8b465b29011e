/*
 * Finds the log file under the current data folder and appends one stamped line per call, opening
 * and closing the file each time. Both file routines ask filePath() first and turn an empty path
 * into a failure. File errors go back to the caller as a LogResult; only LogSettings::awake(),
 * which has no caller to tell, passes one to the engine log.
 */
#include "game/kestrel/event_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/services/log.h"
#include "engine/services/services.h"

namespace KestrelLog {

ENGINE_COMPONENT(LogSettings);

namespace {

LogResult failure(std::string text) {
    return {false, std::move(text)};
}

// Copies the text into a string, because a later strerror call may overwrite its buffer.
std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

std::string Logger::filePath() {
    if (!eng::Services::exists()) return {};
    const std::filesystem::path& folder = eng::Services::current().application().dataFolder();
    // Without a folder the path would be the file system's root.
    if (folder.empty()) return {};
    // kFileName brings its own slash, so a folder "/data" gives "/data/EventLog.txt".
    return folder.string() + kFileName;
}

std::string Logger::localTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

LogResult Logger::createFileIfMissing() {
    std::string path = filePath();
    if (path.empty()) return failure("event log: no persistent data folder is set");
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    // A folder in its place is no log file: opening it below fails and says why.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) return {};
    // Append mode creates a missing file but never empties one that appeared since the check.
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) return failure("event log " + path + ": cannot create: " + reason(errno));
    if (std::fclose(file) != 0) return failure("event log " + path + ": cannot close: " + reason(errno));
    return {};
}

LogResult Logger::appendEntry(std::string_view typeName, std::string_view message) {
    std::string path = filePath();
    if (path.empty()) return failure("event log: no persistent data folder is set");
    std::string line = "[" + localTimestamp() + "]";
    line.append(typeName).append(" - ").append(message).append("\n");

    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) return failure("event log " + path + ": cannot open for appending: " + reason(errno));
    bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // Saved at once, because fclose may change errno.
    int writeError = errno;
    // Closed in every case, and only then is a failure handed back.
    bool closed = std::fclose(file) == 0;
    int closeError = errno;
    if (!written) return failure("event log " + path + ": cannot write: " + reason(writeError));
    if (!closed) return failure("event log " + path + ": cannot write: " + reason(closeError));
    return {};
}

void LogSettings::awake() {
    Singleton::awake();
    if (!isInstance()) return;
    // The switch is set first, so it holds even if the file cannot be made.
    Logger::IsActivated = isActive;
    if (LogResult created = Logger::createFileIfMissing(); !created) eng::Log::error(created.error);
}

}  // namespace KestrelLog
