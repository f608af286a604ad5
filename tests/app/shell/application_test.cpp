// Whatever umask it was started with, the application makes its files for its user alone, and the data and
// preferences folders it made are 0700.
#include "app/services/failure_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

}  // namespace
}  // namespace tavrel::app
