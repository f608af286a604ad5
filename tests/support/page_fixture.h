#pragma once
// What the page tests share: a provider over a fresh encrypted database in a temporary folder, a fixed clock,
// the dialogs with queued answers, seeding helpers, and waiting for a page's store work.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string_view>

#include "app/dialogs/dialogs.h"
#include "core/storage/repository_provider.h"
#include "core/common/clock.h"
#include "core/people/groups.h"
#include "core/people/people_edits.h"
#include "support/fake_key_store.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace tavrel::test {

class PageFixture : public ::testing::Test {
protected:
    PageFixture() : provider(keys, dir / "tavrel.db"), repository(provider.GetRepository()) {}
    ~PageFixture() override { dialogs.ClearAnswers(); }

    core::storage::IRidedorudureRepository& Repo() { return *repository; }
    // Raw SQL on the page's database (triggers that make a store call fail).
    void Sql(std::string_view script) {
        auto& sqlite = dynamic_cast<core::storage::SqliteRidedorudureRepository&>(*repository);
        auto c = sqlite.Open();
        c->ExecuteScript(script);
    }
    core::entities::Person AddPerson(const char* name, std::optional<Guid> group = std::nullopt,
                                     const char* address = nullptr) {
        core::entities::Person p = core::people::MakeNewPerson({name, address ? Text(address) : std::nullopt, group}, *clock);
        Repo().People().SavePerson(p);
        return p;
    }
    core::entities::ServiceGroup AddGroup(const char* name) {
        return core::people::SaveGroupName(Repo(), std::nullopt, name, *clock);
    }

    template <class Page>
    static bool WaitIdle(Page& page) {
        return QTest::qWaitFor([&] { return page.IsIdle(); }, 15000);
    }

    TempDir dir;
    FakeKeyStore keys;
    core::storage::FieldServiceRepositoryProvider provider;
    std::shared_ptr<core::storage::IRidedorudureRepository> repository;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Instant(Date(2026, 6, 10), TimeOfDay(10, 0)));
    app::dialogs::Dialogs& dialogs = app::dialogs::Dialogs::Instance();
};

}  // namespace tavrel::test
