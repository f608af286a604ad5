// One lock per database, whatever the spelling of its path: a second process that reaches the database
// through a link to its file or to its folder meets the lock of the first.
#include "core/storage/database/data_folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/common/errors.h"
#include "storage_test_support.h"

namespace tavrel::core::storage {
namespace {

namespace fs = std::filesystem;

// How a child process's Take of `database` ended: 0 taken, 1 InUse, 2 another DatabaseError, 3 another
// failure.
int TakeInAnotherProcess(const fs::path& database) {
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 3;
        try {
            DataFolderLock::Take(database);
            code = 0;
        } catch (const DatabaseError& e) {
            code = e.Kind == DatabaseFailure::InUse ? 1 : 2;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(DataFolderLock, ASecondProcessThroughALinkToTheFileOrTheFolderIsRefusedAsInUse) {
    tavrel::test::TempDir dir;
    const auto data = dir / "data";
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    const auto db = data / "tavrel.db";
    SqliteRidedorudureRepository repository(db, test::MakeKey(1), true);
    repository.Initialize();
    fs::create_symlink(db, dir / "linked.db");
    fs::create_directory_symlink(data, dir / "linked-data");

    for (const fs::path& spelling :
         {dir / "linked.db", dir / "linked-data" / "tavrel.db", data / "." / "tavrel.db"}) {
        SCOPED_TRACE(spelling.string());
        EXPECT_EQ(LockFileName(spelling), LockFileName(db));
        EXPECT_TRUE(DataFolderLock::HeldHere(spelling));
        EXPECT_EQ(TakeInAnotherProcess(spelling), 1);
    }
    EXPECT_FALSE(fs::exists(dir / "linked.db.lock"));
}

}  // namespace
}  // namespace tavrel::core::storage
