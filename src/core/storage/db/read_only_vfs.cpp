// A file system over the engine's default one through which no file can change: files open without being
// created, every write, truncation and deletion is refused, the engine is told that each file is read-only,
// and there is no shared memory, so a log is indexed in private memory (which needs exclusive locking mode).
// Locks are the default file system's own, so they stay coordinated with the process's other connections.
#include "core/storage/db/sqlite_internal.h"

namespace tavrel::core::storage::db::detail {
namespace {

constexpr const char* kName = "tavrel-readonly";
sqlite3_vfs* gBase = nullptr;

// The engine's file object is laid out right behind ours.
struct GuardedFile {
    sqlite3_file Base;
    sqlite3_file* Real;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<GuardedFile*>(file)->Real; }

int Close(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}
int Write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int Truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int Sync(sqlite3_file*, int) { return SQLITE_OK; }  // nothing was written
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xFileSize(real, size);
}
int Lock(sqlite3_file* file, int level) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xLock(real, level);
}
int Unlock(sqlite3_file* file, int level) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xUnlock(real, level);
}
int CheckReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}
// Size hints, chunk sizes and memory mapping could grow or map the file; none is needed for reading.
int FileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int SectorSize(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xSectorSize(real);
}
int DeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

// Version 1: no shared memory and no memory mapping.
const sqlite3_io_methods kMethods = {1,        &Close,      &Read,          &Write,
                                     &Truncate, &Sync,      &FileSize,      &Lock,
                                     &Unlock,   &CheckReservedLock, &FileControl, &SectorSize,
                                     &DeviceCharacteristics, nullptr, nullptr, nullptr,
                                     nullptr,  nullptr,    nullptr};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* guarded = reinterpret_cast<GuardedFile*>(file);
    guarded->Base.pMethods = nullptr;
    if (!name || !(flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) return SQLITE_CANTOPEN;
    guarded->Real = reinterpret_cast<sqlite3_file*>(guarded + 1);
    guarded->Real->pMethods = nullptr;
    // Opened for writing when it may be, only so that the default file system can take its write locks.
    flags &= ~(SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE);
    int rc = gBase->xOpen(gBase, name, guarded->Real, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (guarded->Real->pMethods) guarded->Real->pMethods->xClose(guarded->Real);
        return rc;
    }
    guarded->Base.pMethods = &kMethods;
    if (outFlags) *outFlags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

}  // namespace

sqlite3_vfs* ReadOnlyVfs() {
    static sqlite3_vfs* const vfs = []() -> sqlite3_vfs* {
        gBase = sqlite3_vfs_find(nullptr);
        if (!gBase) return nullptr;
        static sqlite3_vfs readOnly = *gBase;
        readOnly.szOsFile = static_cast<int>(sizeof(GuardedFile)) + gBase->szOsFile;
        readOnly.zName = kName;
        readOnly.pNext = nullptr;
        readOnly.xOpen = &Open;
        readOnly.xDelete = &Delete;
        return sqlite3_vfs_register(&readOnly, 0) == SQLITE_OK ? &readOnly : nullptr;
    }();
    return vfs;
}

}  // namespace tavrel::core::storage::db::detail
