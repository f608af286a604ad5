// The database's key against every state of the key store, through the provider's operations: whatever
// database is left on disk opens with the key the key store holds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <thread>

#include "core/backup/database_replacement.h"
#include "core/backup/start_env.h"
#include "core/common/errors.h"
#include "core/storage/keys/keyring_texts.h"
#include "core/storage/repository_provider.h"
#include "support/backup_sample.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace tavrel::core::backup {
namespace {

using storage::FieldServiceRepositoryProvider;
using storage::IRidedorudureRepository;
using storage::SqliteRidedorudureRepository;
using test::FakeKeyStore;
using namespace std::chrono_literals;

constexpr std::string_view kKey = FieldServiceRepositoryProvider::kKeyEntryName;

enum State { kAnswering, kLocked, kRefusing, kWaiting, kStateCount };
constexpr const char* kStateNames[] = {"answering", "locked", "refusing", "waiting"};

// What the database on disk holds after an operation.
enum class Content { None, Empty, Kept, Restored };

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

BackupData Sample() { return test::SampleBackup(6, 1, Date(2026, 1, 1)); }

BackupData SampleWithARefusedPerson() {
    BackupData data = Sample();
    data.People[3].DisplayName.reset();
    return data;
}

void SaveGroup(IRidedorudureRepository& repo, const std::string& name) {
    entities::ServiceGroup g;
    g.Id = Guid::NewGuid();
    g.Name = name;
    repo.GroupsAndLinks().SaveServiceGroup(g);
}

using Env = test::StartEnv;

// The restore the backup page runs; the hooks run once the old files are aside, before and after the new
// database is made.
void Restore(FieldServiceRepositoryProvider& provider, const BackupData& data,
             const std::function<void()>& beforeTheNew = {}, const std::function<void()>& afterTheNew = {},
             const ReplacementFiles& files = {}) {
    DatabaseOwner owner;
    owner.DatabasePath = provider.DatabaseFilePath();
    owner.Replace = [&](const auto& work) {
        provider.ReplaceDatabase([&](const auto& openNew) {
            work([&] {
                if (beforeTheNew) beforeTheNew();
                auto repository = openNew();
                if (afterTheNew) afterTheNew();
                return repository;
            });
        });
    };
    RestoreReplacingDatabase(owner, data, {}, files);
}

// The restore's file seams with one fault that holds while `faulty` is set: the move back of a set-aside file
// (`moveBack`), else the delete of the new database's files.
struct FaultyFiles {
    bool moveBack;
    bool faulty = true;
    MoveFile move = [this](const std::filesystem::path& from, const std::filesystem::path& to) {
        if (faulty && moveBack && from.string().ends_with(".restore-aside"))
            throw Error("the file cannot be moved back");
        RenameFile(from, to);
    };
    RemoveFile remove = [this](const std::filesystem::path& file) {
        if (faulty && !moveBack) throw Error("the file cannot be deleted");
        RemoveExistingFile(file);
    };
    explicit FaultyFiles(bool failMoveBack) : moveBack(failMoveBack) {}
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;
    // The start's recovery through these seams.
    FieldServiceRepositoryProvider::BeforeOpen Recovery() {
        return [this](const std::filesystem::path& path) { RecoverInterruptedReplacement(path, Files()); };
    }
    ReplacementFiles Files() const { return {.Move = move, .Remove = remove}; }
};

// Each runs with the key store in the state that `apply` sets; a refusal is an outcome, not a failure.
struct Operation {
    const char* name;
    bool previous;      // starts over a database with a group and its key in the key store
    bool needsKeyStore; // has no key at hand
    Content after[kStateCount];
    std::function<void(Env&, const std::function<void()>& apply)> run;
    std::vector<KeptData> kept = {};  // what this process's starts' recoveries kept, in every state
};

// A restore killed in a child process once the new database is made, or once the record of its end is
// written beside the state file and before it takes the state's name; then the next start.
void RestoreKilled(Env& env, const std::function<void()>& apply, bool whileRecordingTheEnd) {
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ReplacementFiles files;
        files.Write = [&](const std::filesystem::path& file, std::string_view bytes) {
            if (whileRecordingTheEnd && bytes == "discarding") {
                std::ofstream(file.string() + ".new") << bytes;
                kill(getpid(), SIGKILL);
            }
            WriteFileToDisk(file, bytes);
        };
        auto provider = env.Start();
        provider->GetRepository();
        apply();
        try {
            Restore(
                *provider, Sample(), {},
                [&] {
                    if (!whileRecordingTheEnd) kill(getpid(), SIGKILL);
                },
                files);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the restore was not cut short";
    apply();
    env.Start()->GetRepository();
}

// A restore that fails and whose put-back fails too, then a quit, then the next start once the fault is gone.
void RestoreWhosePutBackFails(Env& env, const std::function<void()>& apply, bool failMoveBack) {
    FaultyFiles files(failMoveBack);
    {
        FieldServiceRepositoryProvider provider(env.keys, env.db, files.Recovery());
        provider.GetRepository();
        apply();
        try {
            Restore(provider, SampleWithARefusedPerson(), {}, {}, files.Files());
            ADD_FAILURE() << "the restore went through";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
        }
    }
    SqliteRidedorudureRepository::ClearAllPools();
    env.Start()->GetRepository();
}

const Operation kOperations[] = {
    {"first start",
     false,
     true,
     {Content::Empty, Content::Empty, Content::None, Content::Empty},
     [](Env& env, const auto& apply) {
         apply();
         env.Start()->GetRepository();
     }},
    {"open",
     true,
     true,
     {Content::Kept, Content::Kept, Content::Kept, Content::Kept},
     [](Env& env, const auto& apply) {
         apply();
         env.Start()->GetRepository();
     }},
    {"restore after an open",
     true,
     false,
     {Content::Restored, Content::Restored, Content::Restored, Content::Restored},
     [](Env& env, const auto& apply) {
         auto provider = env.Start();
         provider->GetRepository();
         apply();
         Restore(*provider, Sample());
     }},
    {"restore as the first request",
     true,
     true,
     {Content::Restored, Content::Kept, Content::Kept, Content::Restored},
     [](Env& env, const auto& apply) {
         apply();
         Restore(*env.Start(), Sample());
     }},
    {"restore failing on a refused save",
     true,
     false,
     {Content::Kept, Content::Kept, Content::Kept, Content::Kept},
     [](Env& env, const auto& apply) {
         auto provider = env.Start();
         provider->GetRepository();
         apply();
         Restore(*provider, SampleWithARefusedPerson());
     }},
    {"restore killed, then the next start",
     true,
     false,
     {Content::Kept, Content::Kept, Content::Kept, Content::Kept},
     [](Env& env, const auto& apply) { RestoreKilled(env, apply, false); },
     {KeptData::Previous}},
    {"restore killed while it records that it is complete, then the next start",
     true,
     false,
     {Content::Kept, Content::Kept, Content::Kept, Content::Kept},
     [](Env& env, const auto& apply) { RestoreKilled(env, apply, true); },
     {KeptData::Previous}},
    {"restore after a start that kept an unreadable state record aside",
     true,
     false,
     {Content::Restored, Content::Restored, Content::Restored, Content::Restored},
     [](Env& env, const auto& apply) {
         std::ofstream(DatabaseSetAside::StateName(env.db)) << "cut sh";
         auto provider = env.Start();
         provider->GetRepository();
         apply();
         Restore(*provider, Sample());
     },
     {KeptData::AsItIs}},
    {"restore whose move back fails, then a quit and the next start",
     true,
     false,
     {Content::Kept, Content::Kept, Content::Kept, Content::Kept},
     [](Env& env, const auto& apply) { RestoreWhosePutBackFails(env, apply, true); },
     {KeptData::Previous}},
    {"restore whose delete of the new fails, then a quit and the next start",
     true,
     false,
     {Content::Kept, Content::Kept, Content::Kept, Content::Kept},
     [](Env& env, const auto& apply) { RestoreWhosePutBackFails(env, apply, false); },
     {KeptData::Previous}},
    {"restore with a second start on the folder during it",
     true,
     false,
     {Content::Restored, Content::Restored, Content::Restored, Content::Restored},
     [](Env& env, const auto& apply) {
         auto provider = env.Start();
         provider->GetRepository();
         apply();
         // What a second start does first, from another process while the files are aside: it is kept out.
         Restore(*provider, Sample(), [&] {
             pid_t child = fork();
             ASSERT_NE(child, -1);
             if (child == 0) {
                 int code = 1;
                 try {
                     RecoverInterruptedReplacement(env.db);
                 } catch (const DatabaseError& e) {
                     if (e.Kind == DatabaseFailure::InUse) code = 0;
                 } catch (...) {
                 }
                 _exit(code);
             }
             int status = 0;
             ASSERT_EQ(waitpid(child, &status, 0), child);
             EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second start was let in";
         });
         env.Start()->GetRepository();
     }},
    {"restore whose folder turns read-only before it ends, then the next start",
     true,
     false,
     {Content::Kept, Content::Kept, Content::Kept, Content::Kept},
     [](Env& env, const auto& apply) {
         bool readOnly = false;
         auto refuse = [&](const std::filesystem::path& file) {
             if (readOnly)
                 throw DatabaseError("Cannot change " + file.string() + ": Read-only file system", 0,
                                     DatabaseFailure::ReadOnly);
         };
         ReplacementFiles files;
         files.Write = [&](const std::filesystem::path& file, std::string_view bytes) {
             refuse(file);
             WriteFileToDisk(file, bytes);
         };
         files.Remove = [&](const std::filesystem::path& file) {
             refuse(file);
             RemoveExistingFile(file);
         };
         {
             auto provider = env.Start();
             provider->GetRepository();
             apply();
             try {
                 Restore(*provider, Sample(), {}, [&] { readOnly = true; }, files);
                 ADD_FAILURE() << "a restore whose outcome could not be recorded said it was done";
             } catch (const DatabaseError& e) {
                 EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
             }
         }
         SqliteRidedorudureRepository::ClearAllPools();
         env.Start()->GetRepository();  // the folder takes changes again
     },
     {KeptData::Previous}},
    {"reset",
     true,
     false,
     {Content::Empty, Content::Empty, Content::Empty, Content::Empty},
     [](Env& env, const auto& apply) {
         auto provider = env.Start();
         provider->GetRepository();
         apply();
         provider->ResetDatabase();
         provider->GetRepository();
     }},
};

void Apply(FakeKeyStore& keys, State state) {
    switch (state) {
        case kLocked: keys.locked = true; break;
        case kRefusing: keys.failReads = keys.failStores = true; break;
        case kWaiting: keys.HoldReads(); break;
        default: break;
    }
}

// One test an operation, so that each row's states share a time limit only with each other.
class KeyStoreStatesByOperation : public ::testing::TestWithParam<std::size_t> {};

TEST_P(KeyStoreStatesByOperation, WhateverDatabaseIsLeftOpensWithTheKeyTheKeyStoreHolds) {
    const Operation& op = kOperations[GetParam()];
    for (int s = 0; s < kStateCount; ++s) {
        const State state = static_cast<State>(s);
        SCOPED_TRACE(::testing::Message() << op.name << ", key store " << kStateNames[s]);
        Env env;
        if (op.previous) {
            SaveGroup(*env.Start()->GetRepository(), "Kept");
            SqliteRidedorudureRepository::ClearAllPools();
        }
        const auto keyBefore = env.keys.Peek(std::string(kKey));
        const std::string bytesBefore = Bytes(env.db);

        auto run = [&] {
            try {
                op.run(env, [&] { Apply(env.keys, state); });
            } catch (const DatabaseError& e) {
                // The restore's own files (set aside, its state, a state kept unread) are this user's.
                EXPECT_NE(e.Kind, DatabaseFailure::NotYours) << e.what();
            } catch (const Error&) {
            }
        };
        if (state == kWaiting) {
            auto running = std::async(std::launch::async, run);
            // Polls without the key store's lock: an operation may fork meanwhile, and a child that
            // inherits a held lock never ends.
            while (running.wait_for(10ms) != std::future_status::ready) {
                if (env.keys.ReadIsHeld()) env.keys.ReleaseReads();
            }
            running.get();
        } else {
            run();
        }
        SqliteRidedorudureRepository::ClearAllPools();
        EXPECT_EQ(env.kept, op.kept) << "the start told another outcome of the recovery";

        for (const auto& e : std::filesystem::directory_iterator(env.dir.Path())) {
            EXPECT_FALSE(e.path().string().ends_with(".restore-aside") ||
                         e.path() == DatabaseSetAside::StateName(env.db) ||
                         e.path().string() == DatabaseSetAside::StateName(env.db).string() + ".new")
                << e.path();
        }
        const auto key = env.keys.Peek(std::string(kKey));
        if (state == kRefusing) {
            EXPECT_EQ(key, keyBefore) << "the key store was written while it refused";
            if (op.needsKeyStore) {
                EXPECT_EQ(Bytes(env.db), bytesBefore) << "the database changed";
            }
        }
        const Content expected = op.after[s];
        if (expected == Content::None) {
            EXPECT_FALSE(std::filesystem::exists(env.db));
            continue;
        }
        ASSERT_TRUE(key) << "a database and no key";
        std::vector<std::string> groups;
        std::size_t people = 0;
        try {
            SqliteRidedorudureRepository repo(env.db, *key, true);
            for (const auto& g : repo.GroupsAndLinks().GetAllServiceGroups({})) groups.push_back(g.Name.value_or(""));
            people = repo.People().GetAllPeople({}).size();
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << "the database does not open with the key store's key: " << e.what();
        }
        SqliteRidedorudureRepository::ClearAllPools();
        switch (expected) {
            case Content::Empty:
                EXPECT_TRUE(groups.empty());
                EXPECT_EQ(people, 0u);
                break;
            case Content::Kept: EXPECT_EQ(groups, std::vector<std::string>{"Kept"}); break;
            case Content::Restored:
                EXPECT_EQ(people, Sample().People.size());
                EXPECT_EQ(std::count(groups.begin(), groups.end(), "Kept"), 0);
                break;
            case Content::None: break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Each, KeyStoreStatesByOperation, ::testing::Range<std::size_t>(0, std::size(kOperations)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char* c = kOperations[info.param].name; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

std::vector<std::string> Groups(IRidedorudureRepository& repo) {
    std::vector<std::string> names;
    for (const auto& g : repo.GroupsAndLinks().GetAllServiceGroups({})) names.push_back(g.Name.value_or(""));
    std::sort(names.begin(), names.end());
    return names;
}

// A restore fails, and so does putting the previous database back (a file cannot be moved back, or the new
// database cannot be deleted). While that lasts, no page gets a database: none is made at the empty path,
// and the partial new one is not served. Once the fault is gone the next request puts the previous database
// back and opens it. The application then quits or is killed with a save in its log; the next start opens
// the previous database with that save.
TEST(KeyStoreStates, APutBackThatFailsLosesNeitherThePreviousDatabaseNorALaterSave) {
    enum class End { Quits, Killed };
    enum class Fault { MoveBack, DeleteNew };
    struct Case {
        End end;
        Fault fault;
    };
    const Case cases[] = {{End::Quits, Fault::MoveBack},
                          {End::Quits, Fault::DeleteNew},
                          {End::Killed, Fault::MoveBack},
                          {End::Killed, Fault::DeleteNew}};
    // What went wrong in the child, as its exit status.
    enum Outcome { kDone = 0, kRestored = 10, kNotAPutBackFailure, kServedDuringTheFault, kNotRefused, kPathTaken,
                   kNotPutBack, kSaveFailed };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.end == End::Quits ? "quits" : "killed") << ", "
                                          << (c.fault == Fault::MoveBack ? "the move back" : "the delete of the new")
                                          << " fails");
        Env env;
        SaveGroup(*env.Start()->GetRepository(), "Kept");
        SqliteRidedorudureRepository::ClearAllPools();

        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            FaultyFiles files(c.fault == Fault::MoveBack);
            FieldServiceRepositoryProvider provider(env.keys, env.db, files.Recovery());
            provider.GetRepository();
            try {
                Restore(provider, SampleWithARefusedPerson(), {}, {}, files.Files());
                _exit(kRestored);
            } catch (const DatabaseError& e) {
                if (e.Kind != DatabaseFailure::NotPutBack) _exit(kNotAPutBackFailure);
            } catch (...) {
                _exit(kNotAPutBackFailure);
            }
            for (int page = 0; page < 2; ++page) {
                try {
                    provider.GetRepository();
                    _exit(kServedDuringTheFault);
                } catch (const DatabaseError& e) {
                    if (e.Kind != DatabaseFailure::NotPutBack ||
                        std::string(e.what()).find(env.dir.Path().string()) == std::string::npos)
                        _exit(kNotRefused);
                }
            }
            if (c.fault == Fault::MoveBack && std::filesystem::exists(env.db)) _exit(kPathTaken);
            files.faulty = false;
            std::shared_ptr<IRidedorudureRepository> repo;
            try {
                repo = provider.GetRepository();
                if (Groups(*repo) != std::vector<std::string>{"Kept"}) _exit(kNotPutBack);
                SaveGroup(*repo, "Saved after");
            } catch (...) {
                _exit(kSaveFailed);
            }
            if (c.end == End::Killed) kill(getpid(), SIGKILL);
            repo.reset();
            SqliteRidedorudureRepository::ClearAllPools();
            _exit(kDone);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.end == End::Killed) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the child ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            EXPECT_TRUE(std::filesystem::exists(env.db.string() + "-wal")) << "the save is not in the log";
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), kDone);
        }

        auto next = env.Start()->GetRepository();
        EXPECT_EQ(Groups(*next), (std::vector<std::string>{"Kept", "Saved after"}));
        SqliteRidedorudureRepository::ClearAllPools();
        for (const auto& e : std::filesystem::directory_iterator(env.dir.Path()))
            EXPECT_FALSE(e.path().string().find(".restore-") != std::string::npos) << e.path();
    }
}

// The files of the database's folder, with their contents.
// A repository taken before a restore whose put-back fails is still held by its caller. Until the previous
// database is back, neither a save nor a read through it reaches a database: it is refused as the provider
// refuses, and nothing is made at the empty path or written into a partial new database left there. Once the
// fault is gone, the recovery puts the previous database back and the held repository saves into it.
TEST(KeyStoreStates, ARepositoryHeldAcrossAFailedPutBackReachesNoDatabaseUntilTheRecovery) {
    enum class Fault { MoveBack, DeleteNew };
    struct Case {
        const char* name;
        Fault fault;
        std::function<void(IRidedorudureRepository&)> use;
    };
    const Case cases[] = {
        {"a save, the move back failing", Fault::MoveBack, [](auto& repo) { SaveGroup(repo, "Lost"); }},
        {"a read, the move back failing", Fault::MoveBack, [](auto& repo) { Groups(repo); }},
        {"a save, the delete of the new failing", Fault::DeleteNew, [](auto& repo) { SaveGroup(repo, "Lost"); }},
        {"a read, the delete of the new failing", Fault::DeleteNew, [](auto& repo) { Groups(repo); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        FaultyFiles files(c.fault == Fault::MoveBack);
        FieldServiceRepositoryProvider provider(env.keys, env.db, files.Recovery());
        auto held = provider.GetRepository();
        SaveGroup(*held, "Kept");
        try {
            Restore(provider, SampleWithARefusedPerson(), {}, {}, files.Files());
            FAIL() << "the restore went through";
        } catch (const DatabaseError& e) {
            ASSERT_EQ(e.Kind, DatabaseFailure::NotPutBack);
        }
        const auto filesBefore = test::FolderFiles(env.dir.Path());

        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                c.use(*held);
                ADD_FAILURE() << "reached a database";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
                EXPECT_EQ(std::string(e.what()), storage::UnfinishedReplacementText(env.db, {}));
            }
        }
        EXPECT_EQ(test::FolderFiles(env.dir.Path()), filesBefore) << "a file at the path was made or changed";
        if (c.fault == Fault::MoveBack) {
            EXPECT_FALSE(std::filesystem::exists(env.db));
        }

        files.faulty = false;
        EXPECT_EQ(Groups(*provider.GetRepository()), std::vector<std::string>{"Kept"});
        SaveGroup(*held, "Saved after");
        SqliteRidedorudureRepository::ClearAllPools();
        EXPECT_EQ(Groups(*env.Start()->GetRepository()), (std::vector<std::string>{"Kept", "Saved after"}));
        SqliteRidedorudureRepository::ClearAllPools();
    }
}

// A save through a repository taken before the restore, and a request made during it, wait for the restore to
// finish and then reach the restored database: neither meets the moment in which no database is at the path
// (the save would fail on a missing table and leave a database file there).
TEST(KeyStoreStates, WorkFromAnotherThreadDuringARestoreWaitsForIt) {
    Env env;
    auto provider = env.Start();
    auto before = provider->GetRepository();
    SaveGroup(*before, "Kept");
    std::future<void> save;
    std::future<std::shared_ptr<IRidedorudureRepository>> request;
    Restore(*provider, Sample(), [&] {
        save = std::async(std::launch::async, [&] { SaveGroup(*before, "Saved meanwhile"); });
        request = std::async(std::launch::async, [&] { return provider->GetRepository(); });
        EXPECT_EQ(save.wait_for(200ms), std::future_status::timeout) << "the save ran during the restore";
        EXPECT_EQ(request.wait_for(0ms), std::future_status::timeout) << "the request ran during the restore";
    });
    ASSERT_NO_THROW(save.get());
    auto after = request.get();
    std::vector<std::string> groups;
    for (const auto& g : after->GroupsAndLinks().GetAllServiceGroups({})) groups.push_back(g.Name.value_or(""));
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "Saved meanwhile"), 1);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "Kept"), 0);
    EXPECT_EQ(after->People().GetAllPeople({}).size(), Sample().People.size());
}

}  // namespace
}  // namespace tavrel::core::backup
