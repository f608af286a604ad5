// An import of people cut short by a kill: what its progress told last, what a fresh open finds, and what the
// next start tells of it, once.
#include "core/interchange/unfinished_import.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/interchange/people_import.h"
#include "core/storage/repository.h"
#include "support/repository_fixture.h"
#include "support/temp_dir.h"

namespace tavrel::core::interchange {
namespace {

const FixedClock kClock(Instant(Date(2024, 5, 6), TimeOfDay(10, 30)));

// A fixed clock whose process is killed at its `killAt`-th reading: in the middle of a save.
class KillingClock final : public IClock {
public:
    explicit KillingClock(int killAt) : killAt_(killAt) {}
    Instant UtcNow() const override {
        if (++readings_ == killAt_) ::kill(::getpid(), SIGKILL);
        return clock_.UtcNow();
    }
    Date Today() const override { return clock_.Today(); }
    Instant LocalNow() const override { return clock_.LocalNow(); }

private:
    FixedClock clock_{Instant(Date(2024, 5, 1), TimeOfDay(8, 0))};
    int killAt_;
    mutable std::atomic<int> readings_{0};
};

// Forty people on 46 lines (P3 on three lines, P7 on four), new, beside a stored one.
std::string PeopleFileText() {
    std::string text = "Name,Phone\n";
    for (int i = 0; i < 40; ++i) {
        text += fmt::format("P{0},{0}\n", i);
        if (i == 5 || i == 20) text += "p3,x\n";
        if (i == 9 || i == 11 || i == 30) text += "P7,y\n";
    }
    return text;
}

// A child imports the file, telling its progress into a pipe as it comes, and is killed while saving; the
// next start finds the import's record and tells how many of its people the store holds: what a fresh open
// finds, which the progress told last, or but for the chunk whose commit the kill came after. Once told, the
// record is gone.
TEST(UnfinishedImport, AKilledImportIsToldOnceAtTheNextStartWithWhatTheStoreHolds) {
    for (const int killAt : {9, 22, 31}) {
        SCOPED_TRACE(killAt);
        tavrel::test::TempDir dir;
        const auto database = dir / "store.db";
        {
            storage::SqliteRidedorudureRepository repo(database, tavrel::test::RepositoryKey(), true);
            repo.Initialize();
            repo.People().SavePerson([] {
                entities::Person p;
                p.Id = Guid::NewGuid();
                p.DisplayName = p.FullName = "Stored";
                return p;
            }());
        }
        storage::SqliteRidedorudureRepository::ClearAllPools();
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(told[0]);
            try {
                auto clock = std::make_shared<KillingClock>(killAt);
                storage::SqliteRidedorudureRepository repo(database, tavrel::test::RepositoryKey(), true,
                                                           clock);
                repo.Db().SetSaveListChunk(4);
                const std::string text = PeopleFileText();
                const PeopleImport::Plan plan = PeopleImport::Prepare(repo, text, kClock);
                const auto [from, to] = plan.Stamps();
                ImportUnderWay underWay(database, {"people.csv", from, to, plan.People()});
                PeopleImport::Save(repo, plan, nullptr, [&](std::size_t saved, std::size_t) {
                    const std::string line = fmt::format("{}\n", saved);
                    if (write(told[1], line.data(), line.size()) < 0) _exit(3);
                });
            } catch (...) {
                _exit(2);
            }
            _exit(0);  // the import ended before the kill
        }
        close(told[1]);
        std::string progress;
        char buffer[256];
        for (ssize_t n; (n = read(told[0], buffer, sizeof buffer)) > 0;)
            progress.append(buffer, static_cast<std::size_t>(n));
        close(told[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        std::size_t lastTold = 0;
        for (std::size_t at = 0, end; (end = progress.find('\n', at)) != std::string::npos; at = end + 1)
            lastTold = std::stoul(progress.substr(at, end - at));

        struct stat record {};
        ASSERT_EQ(::stat(UnfinishedImportPath(database).c_str(), &record), 0);
        EXPECT_EQ(record.st_mode & 0777, 0600u);
        storage::SqliteRidedorudureRepository fresh(database, tavrel::test::RepositoryKey(), true);
        const std::size_t found = fresh.People().GetAllPeople().size() - 1;
        // Never ahead of the store; behind it by no more than the chunk a kill after its commit left untold.
        EXPECT_LE(lastTold, found) << progress;
        EXPECT_LE(found, lastTold + 4) << progress;
        EXPECT_LT(found, 40u);

        const auto import = FindUnfinishedImport(database);
        ASSERT_TRUE(import.has_value());
        EXPECT_EQ(import->File, "people.csv");
        EXPECT_EQ(import->People, 40u);
        const std::size_t stored = StoredOf(*import, fresh.People());
        EXPECT_EQ(stored, found);
        EXPECT_NE(UnfinishedImportText(*import, stored).find(fmt::format("{} of its 40 people", stored)),
                  std::string::npos)
            << UnfinishedImportText(*import, stored);
        ForgetUnfinishedImport(database);
        EXPECT_FALSE(FindUnfinishedImport(database).has_value());
    }
}

}  // namespace
}  // namespace tavrel::core::interchange
