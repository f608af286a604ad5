#pragma once
// The main of the test binaries that meet the key store: they run inside a private session bus with an unlocked keyring of their own when
// dbus-run-session and gnome-keyring-daemon are installed; the process then re-runs itself under
// dbus-run-session. Home, settings and data folders are temporary. The bus and the keyring never see the X
// display (a locked keyring would otherwise wait for its unlock prompt there); the tests do.
#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <array>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMap>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/resources/theme.h"
#include "app/shell/application.h"
#include "app/keyring_session.h"
#include "support/display_leaks.h"

extern char** environ;
// This header is included by the main file only.
extern "C" const char* __lsan_default_suppressions() { return TAVREL_DISPLAY_LEAK_SUPPRESSIONS; }

namespace {

bool OnPath(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

bool WantsKeyring(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--gtest_list_tests", 0) == 0) return false;
        if (a.rfind("--gtest_filter=", 0) == 0) return a.find("KeyStore") != std::string::npos || a.find("SecureStorage") != std::string::npos;
    }
    return true;
}

std::filesystem::path MakeTempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-app-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void SetFolders(const std::filesystem::path& root) {
    for (const char* d : {"home", "config", "data", "run"}) std::filesystem::create_directories(root / d);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
}

pid_t StartKeyring(std::string& password) {
    std::array<std::uint8_t, 16> raw{};
    if (RAND_bytes(raw.data(), raw.size()) != 1) return -1;
    for (auto b : raw) password += "0123456789abcdef"[b >> 4], password += "0123456789abcdef"[b & 15];
    int in[2];
    if (pipe(in) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* args[] = {const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"),
                    const_cast<char*>("--unlock"), const_cast<char*>("--components=secrets"), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "gnome-keyring-daemon", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (rc != 0) {
        close(in[1]);
        return -1;
    }
    [[maybe_unused]] ssize_t w = write(in[1], password.data(), password.size());
    close(in[1]);
    return pid;
}

}  // namespace

namespace tavrel::test {
bool gKeyringSession = false;
std::string gKeyringPassword;
}

inline int RunKeyringTests(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* session = std::getenv("TAVREL_KEYRING_SESSION");
    if (!session && WantsKeyring(argc, argv) && OnPath("dbus-run-session") && OnPath("gnome-keyring-daemon")) {
        std::filesystem::path root = MakeTempRoot();
        setenv("TAVREL_KEYRING_SESSION", root.c_str(), 1);
        SetFolders(root);
        if (const char* display = std::getenv("DISPLAY")) {
            setenv("TAVREL_TEST_DISPLAY", display, 1);
            unsetenv("DISPLAY");
        }
        std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        // exec failed: run without the keyring
        unsetenv("TAVREL_KEYRING_SESSION");
        if (const char* display = std::getenv("TAVREL_TEST_DISPLAY")) setenv("DISPLAY", display, 1);
    }
    std::filesystem::path root = session ? std::filesystem::path(session) : MakeTempRoot();
    if (!session) SetFolders(root);
    pid_t keyring = session ? StartKeyring(tavrel::test::gKeyringPassword) : -1;
    if (const char* display = std::getenv("TAVREL_TEST_DISPLAY")) {
        setenv("DISPLAY", display, 1);
        unsetenv("TAVREL_TEST_DISPLAY");
    }

    int code;
    {
        tavrel::app::App app(argc, argv);
        tavrel::app::resources::ApplyTheme(app);  // the look follows the desktop's palette, as in the application
        qDBusRegisterMetaType<QMap<QString, QString>>();
        if (keyring > 0) {
            auto* bus = QDBusConnection::sessionBus().interface();
            for (int i = 0; i < 100 && bus && !bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); ++i)
                QThread::msleep(50);
            tavrel::test::gKeyringSession =
                bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
            // An unlock prompt that the keyring starts must not wait on the test's display for a password:
            // without a display it ends at once, as a cancelled prompt does.
            QDBusMessage noDisplay = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
            QMap<QString, QString> environment{{QStringLiteral("DISPLAY"), QString()},
                                               {QStringLiteral("WAYLAND_DISPLAY"), QString()}};
            noDisplay << QVariant::fromValue(environment);
            QDBusConnection::sessionBus().call(noDisplay);
        }
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    if (keyring > 0) {
        kill(keyring, SIGTERM);
        waitpid(keyring, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return code;
}
