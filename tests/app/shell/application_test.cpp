// Whatever umask it was started with, the application makes its files for its user alone, and the data and
// preferences folders it made are 0700; behind a folder that others can change it makes none.
#include "app/services/failure_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <filesystem>

#include "app/services/app_services.h"
#include "core/common/errors.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

unsigned Mode(const QString& folder) {
    struct stat st {};
    return ::stat(folder.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

TEST(App, WhatTheApplicationMakesIsItsUsersAlone) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mask, 077u);
    EXPECT_EQ(Mode(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)), 0700u);
    EXPECT_EQ(Mode(QFileInfo(QSettings().fileName()).absolutePath()), 0700u);
}

// A start whose data and cache folders lie behind a folder that others can change: the database is refused,
// and nothing is made behind that folder, neither the data folder nor the folder for printouts.
TEST(App, AStartBehindAFolderOthersCanChangeMakesNothingThere) {
    test::TempDir dir;
    const auto open = dir / "open";
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ::chmod(open.c_str(), 0777);
    const QByteArray data = qgetenv("XDG_DATA_HOME"), cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((open / "data").string()));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((open / "cache").string()));
    {
        AppServicesOptions options;
        options.KeyStore = std::make_unique<test::FakeKeyStore>();
        AppServices services(std::move(options));
        try {
            services.Provider().GetRepository();
            ADD_FAILURE() << "the database was opened behind the open folder";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotYours) << e.what();
            EXPECT_NE(std::string(e.what()).find("folder " + open.string() + " on the way"),
                      std::string::npos)
                << e.what();
        }
    }
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_CACHE_HOME", cache);
    EXPECT_TRUE(std::filesystem::is_empty(open));
}

}  // namespace
}  // namespace tavrel::app
