// FaultySqliteVfs: an SQLite VFS over the system's own that fails on command, the way a
// full disk, a failing card or a read-only file would. While one lives it is SQLite's
// default VFS, so a PreferenceStore opened meanwhile writes through it. Tests only; one at
// a time.
#pragma once

namespace testsupport {

class FaultySqliteVfs {
public:
    FaultySqliteVfs();
    ~FaultySqliteVfs();
    FaultySqliteVfs(const FaultySqliteVfs&) = delete;
    FaultySqliteVfs& operator=(const FaultySqliteVfs&) = delete;

    // The `n`th write or sync from now (1: the next one) fails with `code` (SQLITE_FULL,
    // SQLITE_IOERR_WRITE, ...); the ones before and after it succeed.
    void failNth(int n, int code);
    // Every write and sync from now fails with `code`, until heal().
    void failAll(int code);
    void heal();
    // Database files opened from now on open read-only, as when the system refuses writing.
    void openReadOnly(bool readOnly);
    // Whether a write or sync has been failed since the last failNth or failAll.
    bool failed() const;
};

}  // namespace testsupport
