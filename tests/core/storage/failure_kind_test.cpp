// What a database failure means to the user, as the database layer sets it from the engine's result.
#include "core/storage/db/failure_kind.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>

#include "core/common/errors.h"
#include "core/storage/db/connection.h"
#include "core/storage/repository.h"
#include "storage_test_support.h"

namespace tavrel::core::storage {
namespace {

using db::FailureKind;
using test::MakeKey;

// The table pairs SQLite's result code with the errno of the same failure. The errno decides only
// within the I/O and cannot-open codes: ENOSPC with SQLITE_IOERR_WRITE gives Full, but with
// SQLITE_BUSY it is left over from something earlier and the kind stays Locked.
TEST(FailureKind, TheResultCodeAndTheSystemsErrorGiveTheKind) {
    struct Case {
        const char* name;
        // These are extended result codes, with the primary code in the low byte:
        // SQLITE_IOERR_WRITE is 10 | (3 << 8) = 778. Cutting them to that byte would merge rows
        // that need different kinds, such as SQLITE_READONLY and SQLITE_READONLY_DBMOVED.
        int code;
        int systemError;
        DatabaseFailure kind;
    };
    const Case cases[] = {
        {"the engine's full", SQLITE_FULL, 0, DatabaseFailure::Full},
        {"a write the disk had no room for", SQLITE_IOERR_WRITE, ENOSPC, DatabaseFailure::Full},
        {"a quota", SQLITE_IOERR_FSYNC, EDQUOT, DatabaseFailure::Full},
        {"a file-size limit", SQLITE_IOERR_WRITE, EFBIG, DatabaseFailure::FileTooLarge},
        {"a failing disk", SQLITE_IOERR_READ, EIO, DatabaseFailure::Io},
        {"an I/O error without a system error", SQLITE_IOERR_SHORT_READ, 0, DatabaseFailure::Io},
        {"a read-only mount", SQLITE_CANTOPEN, EROFS, DatabaseFailure::ReadOnly},
        {"a folder the user may not write", SQLITE_CANTOPEN, EACCES, DatabaseFailure::ReadOnly},
        {"a missing folder", SQLITE_CANTOPEN, ENOENT, DatabaseFailure::Io},
        {"a read-only file", SQLITE_READONLY, 0, DatabaseFailure::ReadOnly},
        {"a read-only side file", SQLITE_READONLY_CANTLOCK, 0, DatabaseFailure::ReadOnly},
        {"another program's lock", SQLITE_BUSY, 0, DatabaseFailure::Locked},
        {"a lock, with a stale system error", SQLITE_BUSY, ENOSPC, DatabaseFailure::Locked},
        {"a conflict inside this program", SQLITE_LOCKED, 0, DatabaseFailure::Conflict},
        {"a conflict of shared tables, with a stale system error", SQLITE_LOCKED_SHAREDCACHE, EIO,
         DatabaseFailure::Conflict},
        {"memory the engine's file work could not have", SQLITE_IOERR_NOMEM, 0, DatabaseFailure::OutOfMemory},
        {"memory, with a stale system error", SQLITE_IOERR_NOMEM, ENOSPC, DatabaseFailure::OutOfMemory},
        {"the engine's own memory", SQLITE_NOMEM, 0, DatabaseFailure::OutOfMemory},
        {"a mapping the system had no memory for", SQLITE_IOERR_MMAP, ENOMEM, DatabaseFailure::OutOfMemory},
        {"the file moved or deleted under an open handle", SQLITE_READONLY_DBMOVED, 0,
         DatabaseFailure::Moved},
        {"too many files open in this program", SQLITE_CANTOPEN, EMFILE, DatabaseFailure::TooManyFiles},
        {"too many files open on the system", SQLITE_CANTOPEN, ENFILE, DatabaseFailure::TooManyFiles},
        {"not a database", SQLITE_NOTADB, 0, DatabaseFailure::NotADatabase},
        {"a damaged file", SQLITE_CORRUPT, 0, DatabaseFailure::NotADatabase},
        {"a refused row, with a stale system error", SQLITE_CONSTRAINT_CHECK, ENOSPC, DatabaseFailure::Other},
        {"a statement error", SQLITE_ERROR, 0, DatabaseFailure::Other},
    };
    // EXPECT lets the loop go on after a mismatch, so one run names every wrong row.
    for (const Case& c : cases) EXPECT_EQ(FailureKind(c.code, c.systemError), c.kind) << c.name;
}

// A fresh id keeps the groups apart, and the padding gives each name over 200 bytes, so 2000 of
// them come to more than 400,000 bytes and outgrow the limits set below.
entities::ServiceGroup Group(int n) {
    entities::ServiceGroup g;
    g.Id = Guid::NewGuid();
    g.Name = "Group " + std::to_string(n) + std::string(200, 'x');
    return g;
}

void SaveGroups(SqliteRidedorudureRepository& repo, int count) {
    for (int i = 0; i < count; ++i) repo.GroupsAndLinks().SaveServiceGroup(Group(i));
}

// The error_code overload does not throw, so a side file that does not exist counts as 0 bytes.
std::uintmax_t SizeOr0(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

// These two share the child's exit status with the kinds, so no DatabaseFailure value may equal
// them, and all must fit in 0 to 255 because an exit status keeps only eight bits.
constexpr int kNoFailure = 100;
constexpr int kAnotherFailure = 101;

// The kind of the DatabaseError that the work ends with, found in a child process, so that a limit set there
// binds nobody else.
int KindInChild(const std::function<void()>& work) {
    // The child works on its own copy of the process, so lowered limits, ignored signals and open
    // handles end with it.
    const pid_t child = fork();
    if (child == 0) {
        int code = kNoFailure;
        try {
            work();
        } catch (const DatabaseError& e) {
            code = static_cast<int>(e.Kind);
        } catch (...) {
            code = kAnotherFailure;
        }
        // _exit skips the exit handlers and stdio buffers inherited from the test runner, which
        // would otherwise run or be written a second time.
        _exit(code);
    }
    int status = 0;
    // A child that was ended by a signal has no exit status. It gives -1, which no exit status can
    // equal, so a crash is never taken for a kind.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Failures the engine really reports, each made as it happens to a user, and the kind they carry up through
// the repository's saves and opens.
TEST(FailureKind, TheEnginesRealFailuresCarryTheirKind) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dir)> work;
        DatabaseFailure kind;
    };
    const Case cases[] = {
        {"saves past a file-size limit",
         [](const std::filesystem::path& dir) {
             SqliteRidedorudureRepository repo(dir / "a.db", MakeKey(1), true);
             repo.Initialize();
             repo.Checkpoint();
             // RLIMIT_FSIZE caps each file by itself, not their sum, so the larger file sets the
             // base. With a 100 KiB database and no WAL file the limit is 164 KiB, which leaves
             // setup's data intact and stops the saves partway.
             const auto limit = std::max(SizeOr0(dir / "a.db"), SizeOr0(dir / "a.db-wal")) + 64 * 1024;
             // Left at its default, SIGXFSZ would kill the child and the case would report -1
             // instead of a kind.
             std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
             const rlimit fsize{limit, limit};
             // Returning early makes the child exit with kNoFailure, so a limit that could not be
             // set fails the case rather than passing it.
             if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) return;
             SaveGroups(repo, 2000);
         },
         DatabaseFailure::FileTooLarge},
        {"saves into a database that may not grow",
         [](const std::filesystem::path& dir) {
             SqliteRidedorudureRepository repo(dir / "a.db", MakeKey(1), true);
             repo.Initialize();
             {
                 auto c = repo.Open();
                 // With the maximum equal to the present page count, the first save that needs a
                 // new page gets SQLITE_FULL. The setting belongs to the connection and is not
                 // stored in the file, so the case relies on the saves running on this same
                 // connection.
                 const auto pages = c->Scalar("PRAGMA page_count").AsInteger();
                 c->Scalar("PRAGMA max_page_count = " + std::to_string(pages));
             }
             SaveGroups(repo, 2000);
         },
         DatabaseFailure::Full},
        {"a write through a read-only open",
         [](const std::filesystem::path& dir) {
             // The table must exist before the read-only open. Without it the INSERT would fail as
             // a plain statement error, which maps to Other.
             test::OpenRaw(dir / "a.db", MakeKey(1)).Execute("CREATE TABLE t (v INTEGER)");
             KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(MakeKey(1))};
             db::OpenOptions readOnly;
             readOnly.ReadOnly = true;
             db::Connection::OpenEncrypted(dir / "a.db", passphrase.View(), readOnly)
                 .Execute("INSERT INTO t VALUES (1)");
         },
         DatabaseFailure::ReadOnly},
        {"a write while another program holds the write lock",
         [](const std::filesystem::path& dir) {
             db::Connection holder = test::OpenRaw(dir / "a.db", MakeKey(1));
             // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write,
             // and the transaction stays open as long as holder lives. SQLite's locks stand
             // between connections, so a second one in this process meets it as another program
             // would.
             holder.ExecuteScript("PRAGMA journal_mode = WAL; CREATE TABLE t (v INTEGER); BEGIN IMMEDIATE;");
             KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(MakeKey(1))};
             db::OpenOptions noWait;
             // With no wait the engine reports SQLITE_BUSY at the first refusal.
             noWait.BusyTimeoutMilliseconds = 0;
             db::Connection::OpenEncrypted(dir / "a.db", passphrase.View(), noWait)
                 .Execute("INSERT INTO t VALUES (1)");
         },
         DatabaseFailure::Locked},
        {"an open of a file of junk",
         [](const std::filesystem::path& dir) {
             // The temporary stream closes at the end of this statement, so all 4096 bytes are in
             // the file before the repository opens it.
             std::ofstream(dir / "a.db") << std::string(4096, 'j');
             SqliteRidedorudureRepository repo(dir / "a.db", MakeKey(1), true);
             repo.Initialize();
         },
         DatabaseFailure::NotADatabase},
        {"a write after the file was moved away from under its handle",
         [](const std::filesystem::path& dir) {
             db::Connection c = test::OpenRaw(dir / "a.db", MakeKey(1));  // a rollback journal
             c.ExecuteScript("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1);");
             // The open handle follows the file to its new name, so the write itself could still
             // succeed. The engine notices that the old path no longer leads to this file and
             // refuses, since a rollback journal is found again by the database's name.
             std::filesystem::rename(dir / "a.db", dir / "moved.db");
             c.Execute("INSERT INTO t VALUES (2)");
         },
         DatabaseFailure::Moved},
        {"an open when the program may open no more files",
         [](const std::filesystem::path& dir) {
             // The same open first with descriptors to spare, and a failure caught: the sanitizer build's
             // type checks need a descriptor of their own the first time they meet a type.
             {
                 SqliteRidedorudureRepository warm(dir / "warm.db", MakeKey(1), true);
                 warm.Initialize();
             }
             try {
                 throw DatabaseError("", 0, DatabaseFailure::TooManyFiles);
             } catch (const DatabaseError& e) {
                 if (e.Kind != DatabaseFailure::TooManyFiles) return;
             }
             const int next = dup(0);  // the lowest free descriptor
             if (next < 0) return;
             close(next);
             // The limit is one above the highest number a new descriptor may get. If 0 to 6 are
             // open, next is 7, and a limit of 7 leaves no free number, so the next open fails
             // with EMFILE.
             const rlimit files{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
             if (setrlimit(RLIMIT_NOFILE, &files) != 0) return;
             SqliteRidedorudureRepository repo(dir / "a.db", MakeKey(1), true);
             repo.Initialize();
         },
         DatabaseFailure::TooManyFiles},
        {"a table dropped while a statement of the same connection reads it",
         [](const std::filesystem::path& dir) {
             db::Connection c = test::OpenRaw(dir / "a.db", MakeKey(1));
             c.ExecuteScript("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2);");
             auto reader = c.Query("SELECT v FROM t");
             // One step leaves the SELECT on its first row and still active. Run to its end, it
             // would no longer hold the table and the DROP would succeed.
             reader.Next();
             c.Execute("DROP TABLE t");
         },
         DatabaseFailure::Conflict},
        {"an open in a folder that is gone",
         [](const std::filesystem::path& dir) {
             // Nothing creates "gone", so the open fails as the missing folder does in the first
             // table.
             SqliteRidedorudureRepository repo(dir / "gone" / "a.db", MakeKey(1), true);
             repo.Initialize();
         },
         DatabaseFailure::Io},
    };
    for (const Case& c : cases) {
        // Each case gets a new folder, because nearly all of them use the name a.db.
        tavrel::test::TempDir dir;
        EXPECT_EQ(KindInChild([&] { c.work(dir.Path()); }), static_cast<int>(c.kind)) << c.name;
    }
}

}  // namespace
}  // namespace tavrel::core::storage
