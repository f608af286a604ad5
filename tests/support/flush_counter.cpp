#include "support/flush_counter.h"

#include <sqlcipher/sqlite3.h>

#include <deque>
#include <mutex>
#include <stdexcept>

namespace tavrel::test {
namespace {

thread_local std::int64_t tFlushes = 0;

// The default file system's methods of a kind of file, with the flush counted.
struct CountingMethods {
    sqlite3_io_methods Methods;  // first: a file's method pointer leads back here
    const sqlite3_io_methods* Real;
};

std::mutex gMutex;
std::deque<CountingMethods> gMethods;  // never moves an element
sqlite3_vfs* gBase = nullptr;

int Sync(sqlite3_file* file, int flags) {
    ++tFlushes;
    return reinterpret_cast<const CountingMethods*>(file->pMethods)->Real->xSync(file, flags);
}

const sqlite3_io_methods* Counting(const sqlite3_io_methods* real) {
    std::lock_guard lock(gMutex);
    for (const CountingMethods& m : gMethods)
        if (m.Real == real) return &m.Methods;
    CountingMethods& m = gMethods.emplace_back(CountingMethods{*real, real});
    m.Methods.xSync = &Sync;
    return &m.Methods;
}

// The default file system's own file object, whose methods are swapped for counting copies of them.
int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const int rc = gBase->xOpen(gBase, name, file, flags, outFlags);
    if (file->pMethods) file->pMethods = Counting(file->pMethods);
    return rc;
}

sqlite3_vfs& Vfs() {
    static sqlite3_vfs vfs = [] {
        sqlite3_initialize();
        gBase = sqlite3_vfs_find(nullptr);
        if (!gBase) throw std::runtime_error("no default file system");
        sqlite3_vfs v = *gBase;
        v.zName = "tavrel-test-flush-counter";
        v.pNext = nullptr;
        v.xOpen = &Open;
        return v;
    }();
    return vfs;
}

}  // namespace

FlushCounter::FlushCounter() {
    if (sqlite3_vfs_register(&Vfs(), 1) != SQLITE_OK)
        throw std::runtime_error("the counter did not register");
}

FlushCounter::~FlushCounter() {
    // Handles opened through it may outlive it: the file system stays, only the default goes back.
    sqlite3_vfs_unregister(&Vfs());
    sqlite3_vfs_register(gBase, 1);
}

std::int64_t FlushCounter::OnThisThread() { return tFlushes; }

}  // namespace tavrel::test
