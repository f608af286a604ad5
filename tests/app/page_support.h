#pragma once
// What the page tests share: the app's services over a fresh encrypted database in a temporary folder, a small
// sample ridedorudure written through the real repository, a store that fails on demand, waiting for the
// pages' background work, and screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPalette>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/app_services.h"
#include "app/shell/app_shell.h"
#include "core/storage/repository.h"
#include "core/storage/repository_provider.h"
#include "support/fake_key_store.h"
#include "core/entities/duties.h"
#include "core/scheduling/field_service_eligibility.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace tavrel::test {

struct PageEnvironment {
    PageEnvironment() : services(Options(dir)) {}
    static app::AppServicesOptions Options(const TempDir& dir) {
        app::AppServicesOptions o;
        o.DatabasePath = dir / "tavrel.db";
        auto keys = std::make_unique<FakeKeyStore>();
        keyStore = keys.get();
        o.KeyStore = std::move(keys);
        return o;
    }
    core::storage::IRidedorudureRepository& Repo() { return *repository(); }
    std::shared_ptr<core::storage::IRidedorudureRepository> repository() {
        return services.Provider().GetRepository();
    }

    TempDir dir;
    static inline FakeKeyStore* keyStore = nullptr;
    app::AppServices services;
};

// Two groups, five active people (three conductors, all hosts, two technicians), an idle person, and the
// meeting times of the given days at 09:30 for both groups.
struct SampleCongregation {
    core::entities::ServiceGroup north, south;
    std::vector<core::entities::Person> people;  // active first, the idle one last

    static core::entities::Person MakePerson(const char* name, const Guid& group, const char* address = nullptr) {
        core::entities::Person p;
        p.Id = Guid::NewGuid();
        p.DisplayName = name;
        p.FullName = name;
        p.ServiceGroupId = group;
        p.CanHostFieldService = true;
        if (address) p.Address = address;
        return p;
    }

    explicit SampleCongregation(core::storage::IRidedorudureRepository& repo,
                                std::vector<DayOfWeek> days = {DayOfWeek::Wednesday, DayOfWeek::Saturday}) {
        north.Id = Guid::NewGuid();
        north.Name = "Group 1 North";
        south.Id = Guid::NewGuid();
        south.Name = "Group 2 South";
        repo.GroupsAndLinks().SaveServiceGroup(north, {});
        repo.GroupsAndLinks().SaveServiceGroup(south, {});
        people = {MakePerson("Anna Berger", north.Id, "Lindenweg 4"), MakePerson("Ben Carter", north.Id),
                  MakePerson("Clara Diaz", south.Id), MakePerson("David Evans", south.Id),
                  MakePerson("Emma Fischer", north.Id)};
        auto idle = MakePerson("Frank Idle", south.Id);
        idle.Status = core::entities::PersonStatus::Idle;
        people.push_back(idle);
        for (const auto& p : people) repo.People().SavePerson(p, {});
        using core::scheduling::FieldServiceEligibility;
        for (int i : {0, 1, 2})
            repo.GroupsAndLinks().SavePersonDutyTypeAssignment({people[static_cast<std::size_t>(i)].Id, FieldServiceEligibility::ConductorDutyId()}, {});
        for (int i : {3, 4})
            repo.GroupsAndLinks().SavePersonDutyTypeAssignment({people[static_cast<std::size_t>(i)].Id, FieldServiceEligibility::TechnicianDutyId()}, {});
        for (DayOfWeek d : days) {
            core::entities::FieldServiceMeetingTime t;
            t.Id = Guid::NewGuid();
            t.DayOfWeek = d;
            t.StartTime = TimeOfDay(9, 30);
            t.GroupIds = {north.Id, south.Id};
            repo.FieldService().SaveFieldServiceMeetingTime(t, {});
        }
    }
};

// Waits until the condition holds, running the event loop (background work resumes through it).
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// The top-level dialog of the type that is open, or null.
// Makes the window the active one, asking again while another window on the display (another test's, under a
// loaded run) takes it; the keys' focus and an open popup follow the active window.
inline bool Activate(QWidget& window, int timeoutMs = 15000) {
    return QTest::qWaitFor(
        [&] {
            if (!window.isActiveWindow()) window.activateWindow();
            return window.isActiveWindow();
        },
        timeoutMs);
}

template <class D>
D* OpenDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            if (auto* typed = dynamic_cast<D*>(d)) return typed;
    return nullptr;
}

template <class D>
D* WaitForDialog() {
    D* found = nullptr;
    WaitFor([&] { return (found = OpenDialog<D>()) != nullptr; });
    return found;
}

// The dark appearance while it lives: a dark application palette, as the desktop's switch would set it.
class DarkTheme {
public:
    DarkTheme() : saved_(QApplication::palette()) {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x1E, 0x1F, 0x22));
        dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::Base, QColor(0x26, 0x28, 0x2B));
        dark.setColor(QPalette::AlternateBase, QColor(0x2E, 0x30, 0x34));
        dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::Button, QColor(0x3A, 0x3D, 0x42));
        dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::Highlight, QColor(0x2B, 0x4A, 0x6F));
        dark.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
        QApplication::setPalette(dark);
    }
    ~DarkTheme() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

// Makes the database fail: its file is replaced by a folder, so the next open cannot read it.
inline void BreakDatabase(PageEnvironment& env) {
    env.services.Provider().ResetDatabase();
    std::filesystem::create_directories(env.dir / "tavrel.db");
}

// The whole window over a database of its own with the sample ridedorudure, showing `shown`; the keys are
// kept in the folder, for a fresh open once the window and its services have ended.
struct SampleWindow {
    SampleWindow(const TempDir& folder, app::MainPage shown)
        : database(folder / "shell" / "tavrel.db"), keys(folder / "keys") {
        std::filesystem::create_directories(database.parent_path());
        std::filesystem::create_directories(keys);
        services = std::make_unique<app::AppServices>(
            app::AppServicesOptions{database, std::make_unique<FakeKeyStore>(keys)});
        sample = std::make_unique<SampleCongregation>(*services->Provider().GetRepository());
        window = std::make_unique<app::AppShell>(*services);
        window->show();
        window->ShowPage(shown);
        page = window->PageAt(static_cast<int>(shown));
    }
    core::storage::SqliteRidedorudureRepository& Repo() {
        return dynamic_cast<core::storage::SqliteRidedorudureRepository&>(
            *services->Provider().GetRepository());
    }
    // Ends the window, then its services (as the application's end does), and opens the database afresh.
    std::shared_ptr<core::storage::IRidedorudureRepository> OpenAfresh() {
        window.reset();
        services.reset();
        freshKeys = std::make_unique<FakeKeyStore>(keys);
        fresh = std::make_unique<core::storage::FieldServiceRepositoryProvider>(*freshKeys, database);
        return fresh->GetRepository();
    }

    std::filesystem::path database;
    std::filesystem::path keys;
    std::unique_ptr<app::AppServices> services;
    std::unique_ptr<SampleCongregation> sample;
    std::unique_ptr<app::AppShell> window;
    QWidget* page = nullptr;
    std::unique_ptr<FakeKeyStore> freshKeys;
    std::unique_ptr<core::storage::FieldServiceRepositoryProvider> fresh;
};

}  // namespace tavrel::test
