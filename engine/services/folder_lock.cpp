#include "engine/services/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

FolderLock::~FolderLock() {
    release();
}

FolderLock::Result FolderLock::acquire(const std::filesystem::path& folder, std::string& error) {
    release();
    const std::filesystem::path file = folder / kFileName;
    // Close-on-exec: a process that replaces itself (a relaunch) must not keep its lock
    // into the new program, which takes its own.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create the lock file " + file.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // flock, not fcntl locks: those belong to the process, so a second lock of the same
    // file from this process would succeed, and closing any descriptor of it would drop them.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK) return Result::HeldElsewhere;
        error = "cannot lock " + file.string() + ": " + std::strerror(cause);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Held;
}

void FolderLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the last descriptor drops the lock
    fd_ = -1;
}

}  // namespace eng
