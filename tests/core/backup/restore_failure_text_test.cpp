#include "core/backup/restore_failure_text.h"

#include <gtest/gtest.h>

#include "core/backup/database_replacement.h"
#include "core/common/errors.h"
#include "core/storage/failure_texts.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/repository_fixture.h"

namespace tavrel::core::backup {
namespace {

using storage::SqliteRidedorudureRepository;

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
        repo.Checkpoint();
        SqliteRidedorudureRepository::ClearAllPools();
    }

    // The new database may not grow past its schema: the restore's saves find the disk full.
    DatabaseOwner FullDiskOwner() {
        return test::ReservingOwner(Db(), [this]() -> std::shared_ptr<storage::IRidedorudureRepository> {
            auto repo = std::make_shared<SqliteRidedorudureRepository>(Db(), test::RepositoryKey(), true);
            storage::InitializeRepository(*repo);
            auto c = repo->Open();
            const auto pages = c->Scalar("PRAGMA page_count").AsInteger();
            c->Scalar("PRAGMA max_page_count = " + std::to_string(pages));
            return repo;
        });
    }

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

}  // namespace
}  // namespace tavrel::core::backup
