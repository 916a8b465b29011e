// KestrelLog: the on-device event log. Each entry is one time-stamped line, tagged with
// the caller's type name, appended to EventLog.txt in the persistent data folder. The
// file is opened and closed per entry: for occasional diagnostics, not per-frame output.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/kestrel/singleton.h"
#include "game/kestrel/type_name.h"

namespace KestrelLog {

// What became of one entry. Writing nothing because logging is off is a success; a file
// that could not be opened, written or closed is not, and `error` names the file and the
// reason. The file is closed by the time this comes back; what it held stays.
struct LogResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

class Logger {
public:
    // The switch for every entry; on from the start of the run.
    static inline bool IsActivated = true;

    static constexpr const char* kFileName = "/EventLog.txt";

    // Appends "[<local date and time>]<type name of T> - <message>" and a line feed.
    // A line break inside the message makes the entry span several lines.
    template <class T>
    static LogResult Log(T& type, std::string_view message) {
        (void)type;  // only its type matters
        if (!IsActivated) return {};
        return appendEntry(Kestrel::typeNameOf<T>(), message);
    }

    // The data folder followed by kFileName; empty when no data folder is known.
    static std::string filePath();
    // Creates the file empty when it does not exist; an existing file is left as it is.
    static LogResult createFileIfMissing();
    // One entry, whatever the switch says.
    static LogResult appendEntry(std::string_view typeName, std::string_view message);
    // "2026-12-23 05:12:00", local time: the fixed form of the line's timestamp.
    static std::string localTimestamp();
};

// Sets the switch from the scene and makes sure the file exists, at creation. Only the
// live instance does so: a later copy is on its way out.
class LogSettings : public Kestrel::Singleton<LogSettings> {
public:
    bool isActive = true;

    static void reflect(eng::Reflection<LogSettings>& r) { r.field("isActive", &LogSettings::isActive); }

    void awake() override;
};

}  // namespace KestrelLog
