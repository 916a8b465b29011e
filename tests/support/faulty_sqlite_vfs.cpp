/*
 * Registers a wrapper around SQLite's default VFS that can refuse writes and syncs on request.
 * SQLite opens a file through vfsOpen, which has the real VFS open its own file behind the
 * wrapper's; later calls arrive through kMethods and are passed on to that real file. Writes and
 * syncs first ask shouldFail, which reads the fault state in gFaults. The FaultySqliteVfs methods
 * only change that state, so a new setting also reaches files that are already open, except for
 * read-only mode, which is applied at open.
 */
#include "tests/support/faulty_sqlite_vfs.h"

#include <sqlite3.h>

#include <cassert>
#include <cstring>

namespace testsupport {
namespace {

struct Faults {
    sqlite3_vfs* real = nullptr;
    int countdown = 0;  // 0: no single failure armed
    bool failEvery = false;
    int code = SQLITE_IOERR;
    // Sticky: heal() leaves it set, so a test can heal first and still ask whether the fault was
    // hit.
    bool failed = false;
    bool readOnly = false;
};
Faults gFaults;
sqlite3_vfs gVfs;
bool gInstalled = false;

// Our file, with the real VFS's file right behind it in the same allocation.
struct File {
    // Must stay first: SQLite holds a sqlite3_file pointer to this struct, and real() casts it
    // back to File.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->real;
}

// Counts one write or sync per call, so call it once per operation. After failNth(3), two calls
// take the countdown from 3 to 1, the third reaches 0 and fails, and later calls find 0 and pass.
bool shouldFail() {
    if (gFaults.failEvery) {
        gFaults.failed = true;
        return true;
    }
    if (gFaults.countdown > 0 && --gFaults.countdown == 0) {
        gFaults.failed = true;
        return true;
    }
    return false;
}

int fileClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (shouldFail()) return gFaults.code;
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
    // A full disk stays SQLITE_FULL, but other codes become the sync error: with
    // SQLITE_IOERR_WRITE armed, a failed sync reports SQLITE_IOERR_FSYNC.
    if (shouldFail()) return gFaults.code == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int fileLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
// Version 2: no memory-mapped reads, so every page goes through fileRead and fileWrite.
const sqlite3_io_methods kMethods = {
    2,           fileClose,       fileRead,   fileWrite,      fileTruncate,  fileSync,
    fileSize,    fileLock,        fileUnlock, fileCheckReservedLock, fileControl, fileSectorSize,
    fileDeviceCharacteristics, fileShmMap, fileShmLock, fileShmBarrier, fileShmUnmap, nullptr,
    nullptr,
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // Zeroed so that the pMethods check below reads null if the real open never sets it.
    std::memset(f->real, 0, static_cast<std::size_t>(gFaults.real->szOsFile));
    if (gFaults.readOnly && (flags & SQLITE_OPEN_MAIN_DB)) {
        // Create goes too, since SQLite allows it only together with read-write. Journals and WAL
        // files keep their flags.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    int rc = gFaults.real->xOpen(gFaults.real, name, f->real, flags, outFlags);
    // Null methods tell SQLite that there is nothing to close.
    f->base.pMethods = rc == SQLITE_OK && f->real->pMethods ? &kMethods : nullptr;
    return rc;
}

}  // namespace

FaultySqliteVfs::FaultySqliteVfs() {
    assert(!gInstalled && "one FaultySqliteVfs at a time");
    gFaults = Faults{};
    // Must come before registering, or the lookup would find this VFS and vfsOpen would call
    // itself.
    gFaults.real = sqlite3_vfs_find(nullptr);
    // The copy keeps the real VFS's other functions, such as delete and access, so those never
    // fail on command.
    gVfs = *gFaults.real;
    gVfs.zName = "faulty";
    // SQLite allocates this many bytes per file, which gives vfsOpen room for the real file after
    // File.
    gVfs.szOsFile = static_cast<int>(sizeof(File)) + gFaults.real->szOsFile;
    gVfs.xOpen = vfsOpen;
    gVfs.pNext = nullptr;
    sqlite3_vfs_register(&gVfs, 1);
    gInstalled = true;
}

FaultySqliteVfs::~FaultySqliteVfs() {
    sqlite3_vfs_unregister(&gVfs);
    gInstalled = false;
}

// Replaces a fault armed earlier, including failAll. An `n` of 0 arms nothing.
void FaultySqliteVfs::failNth(int n, int code) {
    gFaults.countdown = n;
    gFaults.failEvery = false;
    gFaults.code = code;
    gFaults.failed = false;
}

void FaultySqliteVfs::failAll(int code) {
    gFaults.countdown = 0;
    gFaults.failEvery = true;
    gFaults.code = code;
    gFaults.failed = false;
}

// Leaves read-only mode as it is; openReadOnly(false) ends that.
void FaultySqliteVfs::heal() {
    gFaults.countdown = 0;
    gFaults.failEvery = false;
}

void FaultySqliteVfs::openReadOnly(bool readOnly) {
    gFaults.readOnly = readOnly;
}

bool FaultySqliteVfs::failed() const {
    return gFaults.failed;
}

}  // namespace testsupport
