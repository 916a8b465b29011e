// FolderLock: one process at a time on a data folder. An advisory lock on a file in the
// folder, which the system drops when the process ends in any way, so a killed game never
// blocks the next launch. It guards against a second launch, not against other programs.
#pragma once

#include <filesystem>
#include <string>

namespace eng {

class FolderLock {
public:
    static constexpr const char* kFileName = "shooter.lock";

    enum class Result {
        Held,           // this object holds the folder now
        HeldElsewhere,  // another live process (or another FolderLock) holds it
        Failed,         // the lock file cannot be made or locked; `error` says why
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of `folder`, which must exist, without waiting. Releases one held before.
    Result acquire(const std::filesystem::path& folder, std::string& error);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace eng
