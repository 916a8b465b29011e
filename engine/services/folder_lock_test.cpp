/*
 * Checks FolderLock against a second holder in the same process, a holder killed in another
 * process, and a path that cannot contain the lock file.
 */
#include "engine/services/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "engine/services/scratch_folder_for_tests.h"

namespace eng {
namespace {

TEST(FolderLockTest, OneHolderAtATimeAndReleasedWhenItGoes) {
    ScratchFolder folder;
    std::string error;
    FolderLock first;
    ASSERT_EQ(first.acquire(folder.path(), error), FolderLock::Result::Held) << error;
    // Each acquire opens the file anew and flock ties the lock to that open, so two objects in one
    // process conflict as two processes would.
    FolderLock second;
    EXPECT_EQ(second.acquire(folder.path(), error), FolderLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.acquire(folder.path(), error), FolderLock::Result::Held) << error;
}

TEST(FolderLockTest, AKilledHolderBlocksNoOne) {
    ScratchFolder folder;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        FolderLock lock;
        std::string error;
        // The byte tells the parent that acquire has finished; without it the parent could try
        // first and take the lock itself.
        char held = lock.acquire(folder.path(), error) == FolderLock::Result::Held ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        pause();  // until killed
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    std::string error;
    FolderLock mine;
    EXPECT_EQ(mine.acquire(folder.path(), error), FolderLock::Result::HeldElsewhere);

    // SIGKILL cannot be caught, so no destructor runs and only the system's closing of the
    // descriptor drops the lock. waitpid makes sure the child is gone before the next attempt.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.acquire(folder.path(), error), FolderLock::Result::Held) << error;
    close(ready[0]);
    close(ready[1]);
}

TEST(FolderLockTest, AFolderThatCannotHoldTheFileFails) {
    ScratchFolder folder;
    writeFile(folder / "file", "");
    FolderLock lock;
    std::string error;
    // The parent path is a regular file, so the open fails.
    EXPECT_EQ(lock.acquire(folder / "file", error), FolderLock::Result::Failed);
    EXPECT_NE(error.find("shooter.lock"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng
