// A second start on the same data folder, in another process, while the first restores or saves: it is kept
// out, changes nothing on disk, and the next start finds what the first process's outcome said.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "core/backup/database_replacement.h"
#include "core/backup/restore_failure_text.h"
#include "core/backup/start_env.h"
#include "core/common/errors.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/repository_provider.h"
#include "support/backup_sample.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace tavrel::core::backup {
namespace {

using storage::FieldServiceRepositoryProvider;
using storage::IRidedorudureRepository;
using storage::SqliteRidedorudureRepository;

void SaveGroup(IRidedorudureRepository& repo, const std::string& name) {
    entities::ServiceGroup g;
    g.Id = Guid::NewGuid();
    g.Name = name;
    repo.GroupsAndLinks().SaveServiceGroup(g);
}

std::vector<std::string> Groups(IRidedorudureRepository& repo) {
    std::vector<std::string> names;
    for (const auto& g : repo.GroupsAndLinks().GetAllServiceGroups({})) names.push_back(g.Name.value_or(""));
    std::sort(names.begin(), names.end());
    return names;
}

// A child process that runs `body` and ends with its result; the parent waits for the steps it signals.
class Child {
public:
    explicit Child(const std::function<int(Child&)>& body) {
        if (::pipe(toParent_) != 0 || ::pipe(toChild_) != 0) throw Error("no pipe");
        pid_ = ::fork();
        if (pid_ == -1) throw Error("no fork");
        if (pid_ == 0) {
            int code = 99;
            try {
                code = body(*this);
            } catch (...) {
            }
            ::_exit(code);
        }
    }
    ~Child() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]}) ::close(fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // In the child: tells the parent that a step is done, then waits for its go-ahead.
    void Signal() const {
        char c = 1;
        if (::write(toParent_[1], &c, 1) != 1) ::_exit(98);
    }
    void AwaitGo() const {
        char c = 0;
        if (::read(toChild_[0], &c, 1) != 1) ::_exit(97);
    }
    // In the parent.
    bool AwaitSignal() const {
        char c = 0;
        return ::read(toParent_[0], &c, 1) == 1;
    }
    void Go() const {
        char c = 1;
        (void)!::write(toChild_[1], &c, 1);
    }
    // The child's exit code; -1 when it did not end by itself.
    int Wait() {
        int status = 0;
        waited_ = ::waitpid(pid_, &status, 0) == pid_;
        return waited_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int toParent_[2]{-1, -1};
    int toChild_[2]{-1, -1};
    bool waited_ = false;
};

// The data folder, and the key store's entries as files beside it.
struct Env : test::StartEnv {
    Env() : StartEnv("data") {}
};

// What a second start finds while another process has the data folder: every way in refused as in use.
enum SecondStart { kKeptOut = 0, kOpened = 10, kRestored, kReset, kRecovered, kOtherFailure };

int RunSecondStart(Env& env) {
    auto inUse = [](const auto& step) {
        try {
            step();
            return false;
        } catch (const DatabaseError& e) {
            return e.Kind == DatabaseFailure::InUse;
        } catch (...) {
            return false;
        }
    };
    auto provider = env.Start();
    if (!inUse([&] { provider->GetRepository(); })) return kOpened;
    if (!inUse([&] { provider->GetRepository(); })) return kOpened;  // and again on the next request
    if (!inUse([&] { provider->ResetDatabase(); })) return kReset;
    if (!inUse([&] { provider->ReplaceDatabase([](const auto&) {}); })) return kRestored;
    if (!inUse([&] { RecoverInterruptedReplacement(env.db); })) return kRecovered;
    if (!inUse([&] { SqliteRidedorudureRepository repo(env.db, std::vector<std::uint8_t>(32, 1), true); }))
        return kOtherFailure;
    return kKeptOut;
}

BackupData Sample() { return test::SampleBackup(6, 1, Date(2026, 1, 1)); }

// A restore in this process, with a second start in a child process while its new database is being filled.
// The restore fails (a refused person) or completes; it says which, and the next start finds that.
TEST(SecondStart, ASecondStartDuringARestoreIsKeptOutAndTheNextStartFindsWhatTheRestoreSaid) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "the restore fails" : "the restore completes");
        Env env;
        auto provider = env.Start();
        SaveGroup(*provider->GetRepository(), "Kept");
        BackupData data = Sample();
        if (fails) data.People[3].DisplayName.reset();

        int second = -1;
        bool filesUnchanged = false;
        DatabaseOwner owner;
        owner.DatabasePath = env.db;
        owner.Replace = [&](const auto& work) {
            provider->ReplaceDatabase([&](const auto& openNew) {
                work([&] {
                    auto repository = openNew();
                    const auto before = test::FolderFiles(env.data);
                    Child child([&](Child&) { return RunSecondStart(env); });
                    second = child.Wait();
                    filesUnchanged = test::FolderFiles(env.data) == before;
                    return repository;
                });
            });
        };
        std::exception_ptr failure;
        try {
            RestoreReplacingDatabase(owner, data);
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_EQ(second, kKeptOut);
        EXPECT_TRUE(filesUnchanged) << "the second start changed the folder";
        EXPECT_EQ(static_cast<bool>(failure), fails);
        if (failure) {
            EXPECT_EQ(DescribeRestoreFailure(failure).DataState, kDataAsBeforeText);
        }
        provider.reset();
        SqliteRidedorudureRepository::ClearAllPools();

        auto next = env.Start()->GetRepository();
        if (fails) {
            EXPECT_EQ(Groups(*next), std::vector<std::string>{"Kept"});
        } else {
            const auto groups = Groups(*next);
            EXPECT_EQ(std::count(groups.begin(), groups.end(), "Kept"), 0);
            EXPECT_EQ(next->People().GetAllPeople().size(), data.People.size());
        }
        SqliteRidedorudureRepository::ClearAllPools();
    }
}

// The first process, in a child, holds its repository and saves before and after another start tries
// everything; the other start changes nothing, and the next start has every save the first was told of.
TEST(SecondStart, AProcessHoldingItsRepositoryLosesNoSaveToASecondStart) {
    Env env;
    Child first([&](Child& self) {
        auto provider = env.Start();
        auto repo = provider->GetRepository();
        SaveGroup(*repo, "Before");
        self.Signal();
        self.AwaitGo();
        SaveGroup(*repo, "After");
        return 0;
    });
    ASSERT_TRUE(first.AwaitSignal());
    const auto before = test::FolderFiles(env.data);
    EXPECT_EQ(RunSecondStart(env), kKeptOut);
    try {
        DatabaseOwner owner;
        owner.DatabasePath = env.db;
        owner.Replace = [&](const auto& work) { env.Start()->ReplaceDatabase(work); };
        RestoreReplacingDatabase(owner, Sample());
        ADD_FAILURE() << "restored beside the first process";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Kind, DatabaseFailure::InUse);
        EXPECT_NE(DescribeRestoreFailure(std::current_exception()).Reason.find("already running"),
                  std::string::npos);
    }
    EXPECT_EQ(test::FolderFiles(env.data), before) << "the second start changed the folder";
    first.Go();
    ASSERT_EQ(first.Wait(), 0);

    EXPECT_EQ(Groups(*env.Start()->GetRepository()), (std::vector<std::string>{"After", "Before"}));
    SqliteRidedorudureRepository::ClearAllPools();
}

// A holder killed while it has the data folder open leaves its lock file behind; the next start takes it
// over, and a provider that met the holder opens once it is gone.
TEST(SecondStart, AKilledHoldersLockIsTakenOver) {
    Env env;
    Child holder([&](Child& self) {
        auto provider = env.Start();
        SaveGroup(*provider->GetRepository(), "Kept");
        self.Signal();
        self.AwaitGo();
        return 0;
    });
    ASSERT_TRUE(holder.AwaitSignal());
    EXPECT_TRUE(std::filesystem::exists(storage::LockFileName(env.db)));
    auto waiting = env.Start();
    try {
        waiting->GetRepository();
        ADD_FAILURE() << "opened beside the holder";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Kind, DatabaseFailure::InUse);
    }
    ::kill(holder.Pid(), SIGKILL);
    EXPECT_EQ(holder.Wait(), -1);

    EXPECT_EQ(Groups(*waiting->GetRepository()), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(storage::DataFolderLock::HeldHere(env.db));
    waiting.reset();
    SqliteRidedorudureRepository::ClearAllPools();
    EXPECT_FALSE(storage::DataFolderLock::HeldHere(env.db));
    EXPECT_EQ(Groups(*env.Start()->GetRepository()), std::vector<std::string>{"Kept"});
    SqliteRidedorudureRepository::ClearAllPools();
}

}  // namespace
}  // namespace tavrel::core::backup
