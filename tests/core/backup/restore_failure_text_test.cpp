/*
 * Makes restores and opens fail on real database files and checks what the user is told from the
 * caught exception alone. Each fixture test starts from a database holding one person, "Kept",
 * provokes a failure, describes it and then reads the database as a next start would. Failures
 * come from a page limit on the new database and from a MoveFile that refuses to bring the
 * previous one back. The cases inside one test share a folder, so PeopleNow ends each round by
 * finishing the put-back that the next round starts from. The last test needs no database and uses
 * hand-made exceptions.
 */
#include "core/backup/restore_failure_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "core/backup/database_replacement.h"
#include "core/common/errors.h"
#include "core/storage/failure_texts.h"
#include "core/storage/repository_provider.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/fake_key_store.h"
#include "support/repository_fixture.h"

namespace tavrel::core::backup {
namespace {

using storage::SqliteRidedorudureRepository;

// Asked from the production code, so a rewording of the sentence needs no change here; only what
// follows "Details:" is spelled out below.
const std::string kFull(storage::FailureSentence(DatabaseFailure::Full));

class RestoreFailureTextTest : public ::testing::Test {
protected:
    std::filesystem::path Db() const { return dir / "data.db"; }

    void SetUp() override {
        SqliteRidedorudureRepository repo(Db(), test::RepositoryKey(), true);
        storage::InitializeRepository(repo);
        entities::Person p;
        p.Id = Guid::Parse("aaaaaaaa-0000-4000-8000-000000000001");
        p.DisplayName = p.FullName = "Kept";
        repo.People().SavePerson(p);
        // "Kept" has to be in the database file itself: leaveUnfinished renames that file alone,
        // so a row still in the write-ahead log would be left behind.
        repo.Checkpoint();
        SqliteRidedorudureRepository::ClearAllPools();
    }

    // The new database may not grow past its schema: the restore's saves find the disk full.
    DatabaseOwner FullDiskOwner() {
        return test::ReservingOwner(Db(), [this]() -> std::shared_ptr<storage::IRidedorudureRepository> {
            auto repo = std::make_shared<SqliteRidedorudureRepository>(Db(), test::RepositoryKey(), true);
            storage::InitializeRepository(*repo);
            auto c = repo->Open();
            // Read after the schema exists, so the limit equals the present size: with 100 pages
            // in use, a save that needs page 101 fails as on a full disk. Rows that fit into the
            // pages already there still succeed, so the tests have to restore a large sample.
            const auto pages = c->Scalar("PRAGMA page_count").AsInteger();
            // SQLite keeps this limit for the connection, not in the file, so it binds the saves
            // only if they run on this same connection.
            c->Scalar("PRAGMA max_page_count = " + std::to_string(pages));
            return repo;
        });
    }

    // Recovers with the ordinary move, not a refusing one, so a put-back that failed earlier can
    // now succeed before the names are read.
    std::vector<std::string> PeopleNow() {
        RecoverInterruptedReplacement(Db());
        return test::StoredPeopleNames(Db());
    }

    test::TempDir dir;
};

// A restore on a full disk says so in plain words whether or not the previous database could be put back at
// once; what it says of the data on this computer follows from the outcome's kind, not from its words.
TEST_F(RestoreFailureTextTest, ARestoreOnAFullDiskSaysSoAndWhatBecameOfTheData) {
    struct Case {
        const char* name;
        bool moveBackFails;
    };
    for (const Case c : {Case{"put back", false}, Case{"not put back", true}}) {
        SCOPED_TRACE(c.name);
        // Only the way back is refused: setting aside has the .restore-aside name as its target
        // and goes through, while the put-back has it as its source and throws.
        const MoveFile move = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
            if (c.moveBackFails && from.string().ends_with(".restore-aside"))
                throw std::filesystem::filesystem_error("cannot rename", from, to,
                                                        std::make_error_code(std::errc::io_error));
            RenameFile(from, to);
        };
        std::exception_ptr failure;
        try {
            RestoreReplacingDatabase(FullDiskOwner(), test::SampleBackup(300, 50, Date(2026, 1, 1)), {},
                                     {.Move = move});
            ADD_FAILURE() << "restored";
        } catch (...) {
            failure = std::current_exception();
        }
        const RestoreFailureText told = DescribeRestoreFailure(failure);
        // rfind with position 0 can match only at the start, so this is a prefix test and further
        // detail may follow.
        EXPECT_EQ(told.Reason.rfind(kFull + " Details: database or disk is full.", 0), 0u) << told.Reason;
        if (c.moveBackFails) {
            EXPECT_EQ(told.DataState.rfind(std::string(kPutBackFailedLead) + " (", 0), 0u) << told.DataState;
            EXPECT_NE(told.DataState.find(".restore-aside"), std::string::npos) << told.DataState;
        } else {
            EXPECT_EQ(told.DataState, kDataAsBeforeText);
        }
        EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"}) << "after the next start's recovery";
    }
}

// However an unfinished restore is met (at the next open, by the next restore, after a put-back that failed,
// or by a repository kept across it), it is one state: a DatabaseError of kind NotPutBack, whose text says
// that files were left and must stay, and never that the data is as before or that nothing was changed.
TEST_F(RestoreFailureTextTest, AnUnfinishedRestoreIsOneStateWithOneTrueText) {
    auto lowered = [](std::string text) {
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    };
    // The previous database aside, its put-back not done, as a failed put-back or a crash leaves it.
    auto leaveUnfinished = [&] {
        // Needs a database at Db(), left by SetUp or by the previous case's PeopleNow; without one
        // the rename throws a filesystem_error, which the loop reports as not the unfinished
        // state.
        std::filesystem::rename(Db(), DatabaseSetAside::AsideName(Db()));
        WriteFileToDisk(DatabaseSetAside::StateName(Db()), "putting-back");
    };
    const MoveFile refusingMoveBack = [](const std::filesystem::path& from, const std::filesystem::path& to) {
        // A plain Error, so the NotPutBack kind checked below cannot come from the move itself and
        // has to be given by the code that called it.
        if (from.string().ends_with(".restore-aside")) throw Error("the file cannot be moved back");
        RenameFile(from, to);
    };
    test::FakeKeyStore keys;
    keys.Store(storage::FieldServiceRepositoryProvider::kKeyEntryName, test::RepositoryKey());
    auto provider = [&] {
        return std::make_unique<storage::FieldServiceRepositoryProvider>(keys, Db(), [&](const auto& path) {
            RecoverInterruptedReplacement(path, {.Move = refusingMoveBack});
        });
    };
    struct Case {
        const char* name;
        std::function<void()> meet;
    };
    const Case cases[] = {
        {"the next open, whose put-back fails again",
         [&] {
             leaveUnfinished();
             provider()->GetRepository();
         }},
        {"a restore through the provider",
         [&] {
             leaveUnfinished();
             auto p = provider();
             DatabaseOwner owner;
             owner.DatabasePath = Db();
             owner.Replace = [&](const auto& work) { p->ReplaceDatabase(work); };
             RestoreReplacingDatabase(owner, test::SampleBackup(3, 1, Date(2026, 1, 1)));
         }},
        {"a restore that sets the files aside itself",
         [&] {
             leaveUnfinished();
             RestoreReplacingDatabase(test::ReservingOwner(Db(), {}),
                                      test::SampleBackup(3, 1, Date(2026, 1, 1)));
         }},
        {"a restore whose own put-back fails",
         [&] {
             // No leaveUnfinished here: the page limit makes the restore fail, and the refused
             // move then leaves the unfinished state behind.
             RestoreReplacingDatabase(FullDiskOwner(), test::SampleBackup(300, 50, Date(2026, 1, 1)), {},
                                      {.Move = refusingMoveBack});
         }},
        {"a repository kept across it",
         [&] {
             // Opened while the database is still in place, so that the request after the files
             // have moved is what meets the change.
             SqliteRidedorudureRepository kept(Db(), test::RepositoryKey(), true);
             leaveUnfinished();
             kept.People().GetAllPeople();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::exception_ptr failure;
        try {
            c.meet();
            ADD_FAILURE() << "went through";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
            failure = std::current_exception();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not the unfinished state: " << e.what();
        }
        // Pooled connections are closed before PeopleNow moves files that they may hold open.
        SqliteRidedorudureRepository::ClearAllPools();
        if (!failure) continue;
        const RestoreFailureText told = DescribeRestoreFailure(failure);
        EXPECT_EQ(told.DataState.find(kDataAsBeforeText), std::string::npos) << told.DataState;
        EXPECT_NE(lowered(told.DataState).find("do not delete or move them"), std::string::npos)
            << told.DataState;
        EXPECT_FALSE(told.Reason.empty());
        // These two word the same exception outside the restore's own description, so they are
        // held to the same warning.
        for (const std::string& text : {storage::OpenNoticeText(failure), storage::FailureText(failure)}) {
            EXPECT_EQ(text.find("Nothing was changed"), std::string::npos) << text;
            EXPECT_NE(lowered(text).find("do not delete or move them"), std::string::npos) << text;
        }
        EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"}) << "after the next start's recovery";
    }
}

// Only an open that found the file unreadable asks for a copy of the folder first, by the failure's kind.
TEST(RestoreOverUnreadableAdvice, OnlyAnUnreadableDatabaseAsksForACopyOfItsFolder) {
    const std::filesystem::path folder = "/home/ann/.local/share/Tavrel";
    auto failure = [](DatabaseFailure kind) {
        // Message and code are the same for each kind, so advice chosen by the wording would also
        // appear for the full disk and the refused key store, and fail those cases.
        return std::make_exception_ptr(DatabaseError("file is not a database", 26, kind));
    };
    const struct Case {
        const char* what;
        // Null stands for an open that threw nothing.
        std::exception_ptr open;
        bool advises;
    } cases[] = {
        {"the open worked", nullptr, false},
        {"not a database", failure(DatabaseFailure::NotADatabase), true},
        {"a full disk", failure(DatabaseFailure::Full), false},
        {"the key store refused", failure(DatabaseFailure::KeyUnavailable), false},
        {"no database error", std::make_exception_ptr(ArgumentError("file is not a database")), false},
    };
    for (const Case& c : cases) {
        const std::string advice = RestoreOverUnreadableAdvice(c.open, folder);
        EXPECT_EQ(!advice.empty(), c.advises) << c.what;
        if (c.advises) {
            EXPECT_NE(advice.find(folder.string()), std::string::npos) << advice;
        }
    }
}

}  // namespace
}  // namespace tavrel::core::backup
