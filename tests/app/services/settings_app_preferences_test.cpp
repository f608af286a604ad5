// The preferences file is 0600 in a 0700 folder whatever the umask, and it is trusted only while no other
// user can write it or its folder; a write to a file that others could have written drops the guarded texts.
#include "app/services/settings_app_preferences.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/dialogs/dialogs.h"
#include "app/services/app_services.h"
#include "support/access_list.h"
#include "support/fake_key_store.h"
#include "support/immutable_file.h"
#include "support/syscall_trap.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kStranger = 54321;

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Each test starts without the preferences' folder, under the umask it sets.
class PreferencesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = SettingsAppPreferences::FilePath();
        folder = file.parent_path();
        fs::remove_all(folder);
        umask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(umask_);
        fs::remove_all(folder);
        fs::create_directories(folder.parent_path());
    }
    fs::path file, folder;
    SettingsAppPreferences preferences{{"SecureKey.", "UpdateFeedUrl"}};

private:
    mode_t umask_ = 022;
};

TEST_F(PreferencesFileTest, UnderAnOpenUmaskTheFileIs0600InA0700Folder) {
    ::umask(0);
    const fs::path configRoot = folder.parent_path();
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const std::vector<Case> cases = {
        {"nothing there, not even the config folder", [&] { fs::remove_all(configRoot); }},
        {"left open by an earlier run",
         [&] {
             preferences.Set("Earlier", "yes");
             ::chmod(folder.c_str(), 0777);
             ::chmod(file.c_str(), 0666);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        c.before();
        preferences.Set("FullCircuitOverseerProgram", "true");
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(ModeOf(file), 0600u);
        EXPECT_EQ(ModeOf(configRoot) & 077u, 0u);
        EXPECT_EQ(preferences.Get("FullCircuitOverseerProgram", std::nullopt), "true");
        EXPECT_TRUE(preferences.OnlyThisUserCanWrite());
    }
}

TEST_F(PreferencesFileTest, OnlyAFileNoOtherUserCanWriteIsTrusted) {
    const bool root = ::geteuid() == 0;
    test::TempDir elsewhere;
    struct Case {
        const char* name;
        bool trusted;
        bool needsRoot;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"as written", true, false, [] {}},
        {"readable by all, as under umask 022", true, false,
         [&] {
             ::chmod(file.c_str(), 0644);
             ::chmod(folder.c_str(), 0755);
         }},
        {"a file everyone can write", false, false, [&] { ::chmod(file.c_str(), 0666); }},
        {"a folder everyone can write", false, false, [&] { ::chmod(folder.c_str(), 0777); }},
        // root's group has no other member: the user's own, as under umask 002 with a group per user.
        {"a file and folder the user's own group can write", true, true,
         [&] {
             ::chmod(file.c_str(), 0660);
             ::chmod(folder.c_str(), 0770);
         }},
        {"a file another user's group can write", false, true,
         [&] {
             (void)!::chown(file.c_str(), static_cast<uid_t>(-1), kStranger);
             ::chmod(file.c_str(), 0620);
         }},
        {"a folder another user's group can write", false, true,
         [&] {
             (void)!::chown(folder.c_str(), static_cast<uid_t>(-1), kStranger);
             ::chmod(folder.c_str(), 0770);
         }},
        {"a link to a file in a folder everyone can write", false, false,
         [&] {
             ::chmod(elsewhere.Path().c_str(), 0777);
             fs::copy_file(file, elsewhere / "planted.conf");
             ::chmod((elsewhere / "planted.conf").c_str(), 0600);
             fs::remove(file);
             fs::create_symlink(elsewhere / "planted.conf", file);
         }},
        {"a file of another user", false, true, [&] { (void)!::chown(file.c_str(), kStranger, kStranger); }},
        {"a folder of another user", false, true,
         [&] { (void)!::chown(folder.c_str(), kStranger, kStranger); }},
        {"a file whose access list lets another user write", false, false,
         [&] { ASSERT_TRUE(test::SetAccessList(file, "u::rw-,u:54321:rw-,g::---,m::rw-,o::---")); }},
        {"a folder whose access list lets another group write", false, false,
         [&] { ASSERT_TRUE(test::SetAccessList(folder, "u::rwx,g::---,g:54321:rwx,m::rwx,o::---")); }},
        {"a file and folder whose lists' masks take the write away", true, false,
         [&] {
             ASSERT_TRUE(test::SetAccessList(file, "u::rw-,u:54321:rw-,g::---,m::r--,o::---"));
             ASSERT_TRUE(test::SetAccessList(folder, "u::rwx,g:54321:rwx,g::---,m::r-x,o::---"));
         }},
        // Each file made in it would carry the entry: the file a write makes anew among them.
        {"a folder whose default list lets another user change what is made in it", false, false,
         [&] { ASSERT_TRUE(test::SetAccessList(folder, "u::rwx,u:54321:rwx,g::---,m::rwx,o::---", true)); }},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root) continue;
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        ::chmod(elsewhere.Path().c_str(), 0700);
        fs::remove(elsewhere / "planted.conf");
        preferences.Set("Value", "kept");
        c.make();
        EXPECT_EQ(preferences.OnlyThisUserCanWrite(), c.trusted);
    }
    if (!root) GTEST_SKIP() << "the cases of another user's file and folder need root";
}

TEST_F(PreferencesFileTest, AWriteToAFileOthersCouldHaveWrittenDropsTheGuardedTexts) {
    preferences.Set("SecureKey.DatabaseKey", "planted");
    preferences.Set("UpdateFeedUrl", "https://planted.example/feed.json");
    preferences.Set("FullCircuitOverseerProgram", "true");
    ::chmod(file.c_str(), 0666);
    ASSERT_FALSE(preferences.OnlyThisUserCanWrite());

    preferences.Set("UpdateLastCheck", "2026-01-01T00:00:00.000Z");
    EXPECT_TRUE(preferences.OnlyThisUserCanWrite());
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_FALSE(preferences.Get("SecureKey.DatabaseKey", std::nullopt));
    EXPECT_FALSE(preferences.Get("UpdateFeedUrl", std::nullopt));
    EXPECT_EQ(preferences.Get("FullCircuitOverseerProgram", std::nullopt), "true");
    EXPECT_EQ(preferences.Get("UpdateLastCheck", std::nullopt), "2026-01-01T00:00:00.000Z");
}

TEST_F(PreferencesFileTest, AStartKeepsTheFileItsUsersAlone) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void()> open;
        std::vector<std::string> dropped;
    };
    const std::vector<Case> cases = {
        {"readable by all, as under umask 022", false,
         [&] {
             ::chmod(file.c_str(), 0644);
             ::chmod(folder.c_str(), 0755);
         },
         {}},
        {"open to all, as under umask 000", false,
         [&] {
             ::chmod(file.c_str(), 0666);
             ::chmod(folder.c_str(), 0777);
         },
         {"SecureKey.DatabaseKey", "UpdateFeedUrl"}},
        {"a file of another user", true, [&] { (void)!::chown(file.c_str(), kStranger, kStranger); },
         {"SecureKey.DatabaseKey", "UpdateFeedUrl"}},
        {"a file whose access list lets another user write", false,
         [&] { ASSERT_TRUE(test::SetAccessList(file, "u::rw-,u:54321:rw-,g::---,m::rw-,o::---")); },
         {"SecureKey.DatabaseKey", "UpdateFeedUrl"}},
        {"a folder whose default list lets another user change what is made in it", false,
         [&] { ASSERT_TRUE(test::SetAccessList(folder, "u::rwx,u:54321:rwx,g::---,m::rwx,o::---", true)); },
         {"SecureKey.DatabaseKey", "UpdateFeedUrl"}},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root) continue;
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        preferences.Set("SecureKey.DatabaseKey", "planted");
        preferences.Set("UpdateFeedUrl", "https://planted.example/feed.json");
        preferences.Set("FullCircuitOverseerProgram", "true");
        c.open();
        auto dropped = preferences.KeepPrivate();
        std::sort(dropped.begin(), dropped.end());
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(ModeOf(file), 0600u);
        EXPECT_EQ(test::AccessList(folder, true), "");
        EXPECT_TRUE(preferences.OnlyThisUserCanWrite());
        EXPECT_EQ(preferences.Get("SecureKey.DatabaseKey", std::nullopt).has_value(), c.dropped.empty());
        EXPECT_EQ(preferences.Get("FullCircuitOverseerProgram", std::nullopt), "true");
    }
    fs::remove_all(folder);
    EXPECT_TRUE(preferences.KeepPrivate().empty());
    EXPECT_FALSE(fs::exists(folder)) << "no file is made at the start";
}

// The start tells each guarded text it dropped from a file that others could have written, and once that the
// file could not be read; every message from the file as a fresh start finds it.
TEST_F(PreferencesFileTest, TheStartTellsWhatItDroppedAndAFileItCouldNotRead) {
    struct Case {
        const char* name;
        std::function<void()> make;
        QString told;
    };
    const std::vector<Case> cases = {
        {"a key copy others could have written",
         [&] {
             preferences.Set("SecureKey.DatabaseKey", "planted");
             ::chmod(file.c_str(), 0666);
         },
         UntrustedPreferencesText(true, false)},
        {"an update address others could have written",
         [&] {
             preferences.Set("UpdateFeedUrl", "https://planted.example/feed.json");
             ::chmod(file.c_str(), 0666);
         },
         UntrustedPreferencesText(false, true)},
        {"both",
         [&] {
             preferences.Set("SecureKey.DatabaseKey", "planted");
             preferences.Set("UpdateFeedUrl", "https://planted.example/feed.json");
             ::chmod(file.c_str(), 0666);
         },
         UntrustedPreferencesText(true, true)},
        {"a file that cannot be read",
         [&] {
             fs::create_directories(folder);
             fs::create_symlink("/proc/self/mem", file);
         },
         UnreadablePreferencesText()},
    };
    auto& dialogs = dialogs::Dialogs::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        c.make();
        test::TempDir dir;
        dialogs.ClearAnswers();
        for (int i = 0; i < 3; ++i) dialogs.SetNextAnswer({});
        {
            AppServicesOptions options;
            options.DatabasePath = dir / "tavrel.db";
            options.KeyStore = std::make_unique<test::FakeKeyStore>();
            AppServices services(std::move(options));
            EXPECT_FALSE(services.Preferences().Get("SecureKey.DatabaseKey", std::nullopt));
            EXPECT_EQ(services.Updates().SourceUrl(), UpdateChecker::kDefaultSourceUrl);
            services.Preferences().Set("UpdateLastCheck", "2026-01-01T00:00:00.000Z");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Answered().empty(); }, 10000));
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(dialogs.Answered().size(), 1u);
        EXPECT_EQ(dialogs.Answered().front().Kind, dialogs::DialogKind::Message);
        EXPECT_EQ(dialogs.Answered().front().Text, c.told);
        const SettingsAppPreferences fresh;
        EXPECT_FALSE(fresh.Get("SecureKey.DatabaseKey", std::nullopt));
        EXPECT_FALSE(fresh.Get("UpdateFeedUrl", std::nullopt));
    }
    dialogs.ClearAnswers();
}

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What is at the name: a link's target, a folder, or a file's bytes.
std::string Bytes(const fs::path& path) {
    if (fs::is_symlink(path)) return "link to " + fs::read_symlink(path).string();
    if (fs::is_directory(path)) return "a folder";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be read (no access, a read that fails, a malformed file) gives every default, and
// nothing is written to it for the rest of the run, not even once it can be read again; the user is told
// once. A file written over from what could not be read would lose every other text, a key copy among them.
TEST_F(PreferencesFileTest, AFileThatCannotBeReadIsNeverWrittenOverAndToldOnce) {
    const std::string kept =
        "[General]\nFullCircuitOverseerProgram=true\nSecureKey.DatabaseKey=a2V5\nUpdateFeedUrl=https://"
        "updates.example/feed.json\nUpdateLastCheck=2026-01-01T00:00:00.000Z\nWindowState=kept\n";
    struct Case {
        const char* name;
        bool asRootToo;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        // Every read of /proc/self/mem at its start fails: QSettings takes it as empty, without an error.
        {"a read that fails", true, [&] { fs::create_symlink("/proc/self/mem", file); }},
        {"a folder at its name", true, [&] { fs::create_directory(file); }},
        {"a section that does not end", true,
         [&] {
             std::ofstream(file, std::ios::binary) << "[General\n" << kept.substr(10);
             ::chmod(file.c_str(), 0600);
         }},
        // QSettings' reader skips lines that are no settings without a word.
        {"random bytes", true,
         [&] {
             std::mt19937 random(62);
             std::string bytes(4096, '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             std::ofstream(file, std::ios::binary) << bytes;
             ::chmod(file.c_str(), 0600);
         }},
        {"a line that is no setting", true,
         [&] {
             std::ofstream(file, std::ios::binary) << kept << "this line is no setting\n";
             ::chmod(file.c_str(), 0600);
         }},
        // Root reads a file of mode 0 all the same.
        {"no access for its user", false,
         [&] {
             std::ofstream(file, std::ios::binary) << kept;
             ::chmod(file.c_str(), 0);
         }},
    };
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        if (root && !c.asRootToo) continue;
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        c.make();
        const std::string before = Bytes(file);
        const auto names = Listing(folder);
        int told = 0;
        SettingsAppPreferences unreadable({"SecureKey.", "UpdateFeedUrl"}, [&] { ++told; });
        EXPECT_TRUE(unreadable.KeepPrivate().empty());
        EXPECT_FALSE(unreadable.Get("FullCircuitOverseerProgram", std::nullopt));
        EXPECT_FALSE(unreadable.GetTrusted("SecureKey.DatabaseKey").Present);
        unreadable.Set("UpdateLastCheck", "2026-02-02T00:00:00.000Z");
        unreadable.Remove("SecureKey.DatabaseKey");
        EXPECT_TRUE(unreadable.Unreadable());
        EXPECT_EQ(told, 1);
        EXPECT_EQ(Bytes(file), before);
        EXPECT_EQ(Listing(folder), names);

        // Mended while the run goes on: still left alone until the next start.
        fs::remove_all(file);
        std::ofstream(file, std::ios::binary) << kept;
        ::chmod(file.c_str(), 0600);
        unreadable.Set("UpdateLastCheck", "2026-02-02T00:00:00.000Z");
        EXPECT_EQ(Bytes(file), kept);
        EXPECT_EQ(told, 1);

        SettingsAppPreferences next({"SecureKey.", "UpdateFeedUrl"}, [&] { ++told; });
        EXPECT_EQ(next.Get("SecureKey.DatabaseKey", std::nullopt), "a2V5");
        next.Set("UpdateLastCheck", "2026-02-02T00:00:00.000Z");
        EXPECT_EQ(next.Get("WindowState", std::nullopt), "kept");
        EXPECT_EQ(next.Get("UpdateLastCheck", std::nullopt), "2026-02-02T00:00:00.000Z");
        EXPECT_EQ(told, 1);
    }
}

// A write that does not reach the file (a file no one may change, a link at its name) is told once, and
// nothing takes it for stored: Set and Remove say so, the texts read stay those of the file, a link's file
// is left alone, and a key copy is not said to be removed while the file still holds it.
TEST_F(PreferencesFileTest, AWriteThatDoesNotReachTheFileIsToldOnceAndNotTakenForStored) {
    const std::string kept = "[General]\nFullCircuitOverseerProgram=false\nWindowState=kept\n";
    const auto elsewhere = folder.parent_path() / "elsewhere.conf";
    struct Case {
        const char* name;
        std::function<bool()> make;  // false: the case cannot be made here
    };
    std::optional<test::ImmutableFile> fixed;
    const std::vector<Case> cases = {
        {"a file no one may change",
         [&] {
             std::ofstream(file, std::ios::binary) << kept;
             ::chmod(file.c_str(), 0600);
             fixed.emplace(file);
             return fixed->Held();
         }},
        {"a link at its name",
         [&] {
             std::ofstream(elsewhere, std::ios::binary) << kept;
             ::chmod(elsewhere.c_str(), 0600);
             fs::create_symlink(elsewhere, file);
             return true;
         }},
        // Made after the file is read: a text that could not be written back as it reads.
        {"a value that is no text",
         [&] {
             std::ofstream(file, std::ios::binary) << kept << "Window=@Rect(0 0 640 480)\n";
             ::chmod(file.c_str(), 0600);
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::remove(elsewhere);
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        if (!c.make()) {
            fixed.reset();
            continue;
        }
        const std::string before = Bytes(file);
        int told = 0;
        SettingsAppPreferences failing({"SecureKey.", "UpdateFeedUrl"}, {}, [&] { ++told; });
        AppSettings settings(failing);
        EXPECT_FALSE(settings.SetFullCircuitOverseerProgram(true));
        EXPECT_FALSE(failing.Set("FileDialogFolder", "/tmp"));
        EXPECT_FALSE(failing.Remove("WindowState"));
        EXPECT_FALSE(settings.FullCircuitOverseerProgram());
        EXPECT_EQ(failing.Get("WindowState", std::nullopt), "kept");
        EXPECT_EQ(told, 1);
        EXPECT_EQ(Bytes(file), before);
        if (fs::exists(elsewhere)) {
            EXPECT_EQ(Bytes(elsewhere), kept);
        }
        fixed.reset();
    }
    fs::remove(elsewhere);
}

// Every text is stored as it was given, under every key, and reads back so through QSettings itself.
TEST_F(PreferencesFileTest, EveryTextIsStoredAsGivenAndQSettingsReadsItSo) {
    struct Case {
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"Plain", "dark"},
        {"Empty", ""},
        {"Separators", "a, b; c = d"},
        {"QuotesAndSlashes", "say \"hi\" \\ C:\\path\\"},
        {"OuterSpaces", "  spaced  "},
        {"At", "@Invalid()"},
        {"LineEnds", "one\ntwo\r\nthree\tfour"},
        {"ControlThenHex", std::string("\x01") + "abc\x7f" + "f"},
        {"Letters", "Zo\xc3\xab \xe2\x80\x94 \xf0\x9f\x99\x82"},
        {"Group/Key", "in a group"},
        {"general/Key", "in a group named as the first"},
        {"A key with spaces & signs", "x"},
        {"K\xc3\xa9y", "y"},
    };
    for (const Case& c : cases) ASSERT_TRUE(preferences.Set(c.key, c.value)) << c.key;
    const SettingsAppPreferences fresh;
    QSettings qt(QString::fromStdString(file.string()), QSettings::IniFormat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(fresh.Get(c.key, std::nullopt), c.value);
        EXPECT_EQ(qt.value(QString::fromUtf8(c.key)).toString().toStdString(), c.value);
    }
}

// A disk that fills up inside the write, found at the new file's flush: the change is told not stored, once,
// and the file and its folder stay as they were.
TEST_F(PreferencesFileTest, AFullDiskInsideTheWriteIsToldAndLeavesTheFileAsItWas) {
    const std::string kept = "[General]\nFullCircuitOverseerProgram=false\nWindowState=kept\n";
    struct Case {
        const char* where;
        std::initializer_list<long> calls;
    };
    const Case cases[] = {{"the flush", {SYS_fsync, SYS_fdatasync}}};
    for (const bool unnamedRefused : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (unnamedRefused ? ", no files without a name" : ""));
            test::UnnamedFilesRefusedInChildren refused(unnamedRefused);
            fs::remove_all(folder);
            fs::create_directories(folder);
            ::chmod(folder.c_str(), 0700);
            std::ofstream(file, std::ios::binary) << kept;
            ::chmod(file.c_str(), 0600);
            int code = -1;
            const auto end = test::RunWithCallsFailing(
                c.calls, ENOSPC,
                [&] {
                    int told = 0;
                    SettingsAppPreferences full({"SecureKey.", "UpdateFeedUrl"}, {}, [&] { ++told; });
                    try {
                        const bool stored =
                            full.Set("FullCircuitOverseerProgram", "true") || full.Remove("WindowState");
                        return stored ? 1 : told != 1 ? 2 : 0;
                    } catch (...) {
                        return 3;
                    }
                },
                code);
            if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
            ASSERT_EQ(end, test::ChildEnd::Ended);
            EXPECT_EQ(code, 0) << "1: told stored, 2: not told once, 3: a failure escaped";
            EXPECT_EQ(Bytes(file), kept);
            EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"tavrel.conf"});
        }
}

// A write killed at any step (at the write of the new file itself, not of its text in memory), over a file
// that holds a key copy, either way the new file is made: the next start, which removes the copy from a file
// that others could since have written, leaves no file in the folder that holds it, and nothing else.
TEST_F(PreferencesFileTest, AKilledWriteLeavesNoKeyCopyOnceTheNextStartRemovedIt) {
    struct Step {
        const char* name;
        std::initializer_list<long> calls;  // none: the new file's own write
        bool named;                         // a step only of a new file made without a name
        bool leaves;                        // a hidden new file, where it is made without a name
    };
    const Step steps[] = {{"the write", {}, false, false},
                          {"the flush", {SYS_fsync, SYS_fdatasync}, false, false},
                          {"the naming", {SYS_linkat}, true, false},
                          {"the rename", {SYS_rename, SYS_renameat, SYS_renameat2}, false, true}};
    const std::string key = "the-key-copy-4f1d";
    for (const bool unnamedRefused : {false, true})
        for (const Step& step : steps) {
            if (step.named && unnamedRefused) continue;
            SCOPED_TRACE(std::string(step.name) + (unnamedRefused ? ", no files without a name" : ""));
            test::UnnamedFilesRefusedInChildren refused(unnamedRefused);
            fs::remove_all(folder);
            ASSERT_TRUE(preferences.Set("SecureKey.DatabaseKey", key));
            const std::string real = fs::canonical(folder).string();
            for (int kill = 0; kill < 3; ++kill) {
                auto write = [&] { preferences.Set("Theme", "dark"); };
                const auto end = step.calls.size() == 0 ? test::RunKilledAtWriteInto(real, write)
                                                        : test::RunKilledAt(step.calls, write);
                if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
                ASSERT_EQ(end, test::ChildEnd::KilledAtTheCall);
            }
            const auto names = FolderNames(folder);
            EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                    [](const std::string& name) { return name.ends_with(".part"); }),
                      unnamedRefused || step.leaves ? 3 : 0);
            ::chmod(file.c_str(), 0666);
            SettingsAppPreferences next({"SecureKey.", "UpdateFeedUrl"});
            EXPECT_EQ(next.KeepPrivate(), std::vector<std::string>{"SecureKey.DatabaseKey"});
            EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"tavrel.conf"});
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_EQ(Bytes(entry.path()).find(key), std::string::npos) << entry.path();
        }
}

// Two processes of the user's write the file at once: every change told stored is in the file.
TEST_F(PreferencesFileTest, TwoProcessesWritingAtOnceLoseNoChangeToldStored) {
    ASSERT_TRUE(preferences.Set("Theme", "dark"));
    constexpr int kWrites = 30;
    int pipes[2][2];
    pid_t children[2] = {};
    for (int process = 0; process < 2; ++process) {
        ASSERT_EQ(::pipe(pipes[process]), 0);
        children[process] = ::fork();
        if (children[process] == 0) {
            SettingsAppPreferences own;
            for (int i = 0; i < kWrites; ++i) {
                const char told = own.Set(fmt::format("P{}-{}", process, i), "set") ? '1' : '0';
                if (::write(pipes[process][1], &told, 1) != 1) ::_exit(2);
            }
            ::_exit(0);
        }
        ASSERT_GT(children[process], 0);
        ::close(pipes[process][1]);
    }
    int stored = 0;
    for (int process = 0; process < 2; ++process) {
        std::string told;
        char buffer[64];
        for (ssize_t n; (n = ::read(pipes[process][0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
        ::close(pipes[process][0]);
        int status = 0;
        ASSERT_EQ(::waitpid(children[process], &status, 0), children[process]);
        ASSERT_EQ(told.size(), static_cast<std::size_t>(kWrites));
        for (int i = 0; i < kWrites; ++i)
            if (told[i] == '1') {
                ++stored;
                EXPECT_EQ(preferences.Get(fmt::format("P{}-{}", process, i), std::nullopt), "set")
                    << "P" << process << "-" << i;
            }
    }
    EXPECT_EQ(stored, 2 * kWrites);
    EXPECT_EQ(preferences.Get("Theme", std::nullopt), "dark");
}

// A key copy in a file that others could have written, where the file may not be changed: the start does not
// say that it was removed, but that the preferences could not be written.
TEST_F(PreferencesFileTest, AKeyCopyIsSaidRemovedOnlyOnceTheFileIsWithoutIt) {
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    std::ofstream(file, std::ios::binary) << "[General]\nSecureKey.DatabaseKey=planted\n";
    ::chmod(file.c_str(), 0666);
    test::ImmutableFile fixed(file);
    if (!fixed.Held()) GTEST_SKIP() << "this file system keeps no file from its owner";
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    for (int i = 0; i < 3; ++i) dialogs.SetNextAnswer({});
    test::TempDir dir;
    {
        AppServicesOptions options;
        options.DatabasePath = dir / "tavrel.db";
        options.KeyStore = std::make_unique<test::FakeKeyStore>();
        AppServices services(std::move(options));
        EXPECT_FALSE(services.Preferences().GetTrusted("SecureKey.DatabaseKey").Value);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Answered().empty(); }, 10000));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered().front().Text, UnwritablePreferencesText());
    dialogs.ClearAnswers();
    EXPECT_EQ(Bytes(file), "[General]\nSecureKey.DatabaseKey=planted\n");
}

// A guarded text comes from the file that was judged: read through the handle that was judged, never through
// a link, and never from a file put at the name between a check and a read.
TEST_F(PreferencesFileTest, AGuardedTextIsReadFromTheFileThatWasJudged) {
    test::TempDir elsewhere;
    struct Case {
        const char* name;
        std::function<void()> make;
        Text value;
        bool present;
    };
    const std::vector<Case> cases = {
        {"the user's own file", [] {}, "mine", true},
        {"a file others can write", [&] { ::chmod(file.c_str(), 0666); }, std::nullopt, true},
        {"a file whose access list lets another user write",
         [&] { ASSERT_TRUE(test::SetAccessList(file, "u::rw-,u:54321:rw-,g::---,m::rw-,o::---")); }, std::nullopt,
         true},
        {"a link to a private file of the user's",
         [&] {
             fs::copy_file(file, elsewhere / "linked.conf");
             ::chmod((elsewhere / "linked.conf").c_str(), 0600);
             fs::remove(file);
             fs::create_symlink(elsewhere / "linked.conf", file);
         },
         std::nullopt, true},
        {"no file", [&] { fs::remove(file); }, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::remove(elsewhere / "linked.conf");
        preferences.Set("UpdateFeedUrl", "mine");
        c.make();
        const auto read = preferences.GetTrusted("UpdateFeedUrl");
        EXPECT_EQ(read.Value, c.value);
        EXPECT_EQ(read.Present, c.present);
        EXPECT_FALSE(preferences.Unreadable());
    }

    // Another user with a hand on the name swaps their file and the user's in turn.
    fs::remove_all(folder);
    preferences.Set("UpdateFeedUrl", "mine");
    const fs::path mine = folder / "mine.conf", planted = folder / "planted.conf", next = folder / "next.conf";
    fs::copy_file(file, mine);
    std::ofstream(planted) << "[General]\nUpdateFeedUrl=planted\n";
    ::chmod(planted.c_str(), 0666);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done) {
            for (const auto* source : {&planted, &mine}) {
                fs::remove(next);
                fs::create_hard_link(*source, next);
                fs::rename(next, file);
            }
        }
    });
    int mineRead = 0;
    for (int i = 0; i < 3000; ++i) {
        const auto read = preferences.GetTrusted("UpdateFeedUrl");
        ASSERT_NE(read.Value, Text("planted")) << "after " << i << " reads";
        if (read.Value) ++mineRead;
    }
    done = true;
    swapper.join();
    EXPECT_GT(mineRead, 0);
}

// A folder on the way to the file that another user owns, or that others can write and is not sticky, lets
// them swap the file for one of their own: the file is not trusted and nothing is written to it, so a key
// copy kept in it is neither used nor lost, and the start says which folder to mend and how. Once it is
// mended, the file is trusted as it was.
TEST_F(PreferencesFileTest, BehindAFolderOthersCouldSwapTheFileIsNeitherTrustedNorWritten) {
    const bool root = ::geteuid() == 0;
    const fs::path above = folder.parent_path();
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;
        const char* change;  // empty: the file stays trusted
    };
    const Case cases[] = {
        {"open to others", false, [&] { ::chmod(above.c_str(), 0777); }, "chmod go-w"},
        {"writable by a group not the user's", true,
         [&] {
             ASSERT_EQ(::chown(above.c_str(), ::geteuid(), kStranger), 0);
             ::chmod(above.c_str(), 0770);
         },
         "chmod go-w"},
        {"another user's", true, [&] { ASSERT_EQ(::chown(above.c_str(), kStranger, kStranger), 0); },
         "ls -ld"},
        {"open to all but sticky", false, [&] { ::chmod(above.c_str(), 01777); }, ""},
        {"an access list that lets another user write", false,
         [&] { ASSERT_TRUE(test::SetAccessList(above, "u::rwx,u:54321:rwx,g::---,m::rwx,o::---")); },
         "setfacl -x u:54321"},
        {"a default list alone", false,
         [&] { ASSERT_TRUE(test::SetAccessList(above, "u::rwx,u:54321:rwx,g::---,m::rwx,o::---", true)); }, ""},
    };
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct stat was {};
    ASSERT_EQ(::stat(above.c_str(), &was), 0);
    auto& dialogs = dialogs::Dialogs::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;
        fs::remove_all(folder);
        preferences.Set("SecureKey.DatabaseKey", "the only copy");
        preferences.Set("Theme", "dark");
        ASSERT_TRUE(preferences.OnlyThisUserCanWrite());
        const std::string bytes = read();
        c.plant();
        const bool refused = *c.change != '\0';
        EXPECT_EQ(preferences.OnlyThisUserCanWrite(), !refused);
        if (refused) {
            const auto text = SettingsAppPreferences::OpenFolderRefusal();
            ASSERT_TRUE(text);
            EXPECT_NE(text->find("folder " + above.string() + " on the way to the preferences file"),
                      std::string::npos)
                << *text;
            EXPECT_NE(text->find(std::string(c.change) + " " + above.string()), std::string::npos) << *text;
            dialogs.ClearAnswers();
            dialogs.SetNextAnswer({});
            test::TempDir dir;
            AppServicesOptions options;
            options.DatabasePath = dir / "tavrel.db";
            options.KeyStore = std::make_unique<test::FakeKeyStore>();
            AppServices services(std::move(options));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Answered().empty(); }, 10000));
            EXPECT_EQ(dialogs.Answered().front().Text.toStdString(), *text);
            dialogs.ClearAnswers();
            services.Preferences().Set("Theme", "light");
            services.Preferences().Remove("SecureKey.DatabaseKey");
            EXPECT_EQ(read(), bytes) << "nothing is written behind the open folder";
        } else {
            EXPECT_FALSE(SettingsAppPreferences::OpenFolderRefusal());
        }
        // Mended: the folder as it was, with no list.
        if (root) {
            ASSERT_EQ(::chown(above.c_str(), was.st_uid, was.st_gid), 0);
        }
        ASSERT_TRUE(test::SetAccessList(above, "u::rwx,g::---,o::---"));
        ::acl_delete_def_file(above.c_str());
        ::chmod(above.c_str(), was.st_mode & 07777);
        EXPECT_TRUE(preferences.OnlyThisUserCanWrite());
        EXPECT_EQ(preferences.Get("SecureKey.DatabaseKey", std::nullopt), std::optional<std::string>("the only copy"));
    }
}

// The preferences folder as a link of the user's own (a dotfile manager's) is followed and written, as every
// link of the user's on the way is; behind a link another user owns in a folder others can write, or a link
// in a folder others can write, nothing is written and the file is not trusted.
TEST_F(PreferencesFileTest, TheFolderAsTheUsersOwnLinkIsWrittenAndAnotherUsersLinkIsNot) {
    const bool root = ::geteuid() == 0;
    const fs::path above = folder.parent_path();
    test::TempDir dotfiles;
    const fs::path real = dotfiles / "Tavrel";
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;
        bool written;
    };
    const Case cases[] = {
        {"the user's own link to a folder of the user's", false, [] {}, true},
        {"the user's own link to a folder of the user's that others may read", false,
         [&] { ::chmod(real.c_str(), 0755); }, true},
        {"the user's own link in a folder open to all but sticky", false,
         [&] { ::chmod(above.c_str(), 01777); }, true},
        {"another user's link in a folder open to all but sticky", true,
         [&] {
             ::chmod(above.c_str(), 01777);
             ASSERT_EQ(::lchown(folder.c_str(), kStranger, kStranger), 0);
         },
         false},
        {"the user's own link in a folder others may write", false, [&] { ::chmod(above.c_str(), 0777); },
         false},
    };
    struct stat was {};
    ASSERT_EQ(::stat(above.c_str(), &was), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;
        fs::remove_all(folder);
        fs::remove_all(real);
        fs::create_directory(real);
        ::chmod(real.c_str(), 0700);
        std::ofstream(real / "tavrel.conf", std::ios::binary) << "[General]\nTheme=dark\n";
        ::chmod((real / "tavrel.conf").c_str(), 0600);
        fs::create_symlink(real, folder);
        c.plant();
        int unwritable = 0;
        SettingsAppPreferences linked({"SecureKey.", "UpdateFeedUrl"}, {}, [&] { ++unwritable; });
        EXPECT_EQ(linked.Set("FileDialogFolder", "/home/chosen"), c.written);
        EXPECT_EQ(linked.Remove("Theme"), c.written);
        EXPECT_EQ(linked.OnlyThisUserCanWrite(), c.written);
        EXPECT_EQ(Bytes(real / "tavrel.conf"),
                  c.written ? "[General]\nFileDialogFolder=/home/chosen\n" : "[General]\nTheme=dark\n");
        EXPECT_EQ(unwritable, 0);
        EXPECT_TRUE(fs::is_symlink(folder));
        EXPECT_EQ(Listing(real), std::vector<std::string>{"tavrel.conf"});
        ::chmod(above.c_str(), was.st_mode & 07777);
    }
    fs::remove(folder);
}

// A Tavrel of the user's stopped inside a preferences write (Ctrl-Z, a debugger) holds the preferences'
// lock: a start does not wait for it, and a write waits only its bound, then is told not stored because
// another Tavrel is writing, not as a file that cannot be written. Once that Tavrel is gone, writes are
// stored.
TEST_F(PreferencesFileTest, AnotherTavrelStoppedInsideAWriteHoldsNeitherTheStartNorAWrite) {
    ASSERT_TRUE(preferences.Set("Theme", "dark"));
    ASSERT_TRUE(preferences.Set("SecureKey.DatabaseKey", "a key copy"));
    const pid_t stopped =
        test::StartStoppedAt({SYS_fsync, SYS_fdatasync}, [&] { preferences.Set("Theme", "light"); });
    if (stopped < 0) GTEST_SKIP() << "no system call filter here";
    const std::string before = Bytes(file);
    // Another user could have written it since: the start's own write would drop the key copy, but waits on
    // no one, and the next write does it.
    ::chmod(file.c_str(), 0666);
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    for (int i = 0; i < 3; ++i) dialogs.SetNextAnswer({});
    {
        test::TempDir dir;
        AppServicesOptions options;
        options.DatabasePath = dir / "tavrel.db";
        options.KeyStore = std::make_unique<test::FakeKeyStore>();
        AppServices services(std::move(options));
        EXPECT_FALSE(services.Preferences().GetTrusted("SecureKey.DatabaseKey").Value);
        EXPECT_FALSE(services.Preferences().Set("FileDialogFolder", "/home/chosen"));
        EXPECT_FALSE(services.Preferences().Set("FileDialogFolder", "/home/other"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Answered().empty(); }, 10000));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered().front().Text, BusyPreferencesText());
    EXPECT_NE(BusyPreferencesText().indexOf(
                  QStringLiteral("not stored: another Tavrel is writing the preferences")),
              -1);
    dialogs.ClearAnswers();
    EXPECT_EQ(Bytes(file), before);

    int busy = 0, unwritable = 0;
    SettingsAppPreferences waiting(
        {"SecureKey.", "UpdateFeedUrl"}, {}, [&] { ++unwritable; }, [&] { ++busy; });
    EXPECT_FALSE(waiting.Set("Theme", "blue"));
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(unwritable, 0);

    ::kill(stopped, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(stopped, &status, 0), stopped);
    EXPECT_TRUE(waiting.Set("Theme", "blue"));
    EXPECT_EQ(waiting.Get("Theme", std::nullopt), "blue");
    EXPECT_EQ(waiting.Get("SecureKey.DatabaseKey", std::nullopt), std::nullopt)
        << "dropped by the next write";
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"tavrel.conf"});
}

// Another local user who kept a handle from when the folder was open to them (of the folder itself, or of a
// lock file left readable) holds it locked as long as they like: no write of the user's waits on it.
TEST_F(PreferencesFileTest, AnotherUsersOldHandleCannotHoldAWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's handle needs root to make";
    const fs::path lockFile = folder / ".tavrel.conf.lock";
    struct Case {
        const char* what;
        const char* held;  // what the other user opened and locked
    };
    const Case cases[] = {{"a handle of the folder from when it was 0755", "."},
                          {"a handle of a lock file left readable to all", ".tavrel.conf.lock"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        ASSERT_TRUE(preferences.Set("Theme", "dark"));
        ::chmod(folder.c_str(), 0755);
        std::ofstream(lockFile) << "";
        ::chmod(lockFile.c_str(), 0644);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t stranger = ::fork();
        if (stranger == 0) {
            // Opened while it was open to them (the way to it, here, is not), kept as another user.
            const int held = ::open((folder / c.held).c_str(), O_RDONLY | O_CLOEXEC);
            if (::setgid(kStranger) != 0 || ::setuid(kStranger) != 0) ::_exit(1);
            if (held < 0 || ::flock(held, LOCK_EX) != 0) ::_exit(2);
            (void)!::write(ready[1], "1", 1);
            for (;;) ::pause();
        }
        ASSERT_GT(stranger, 0);
        ::close(ready[1]);
        char told = 0;
        ASSERT_EQ(::read(ready[0], &told, 1), 1) << "the other user's handle could not be made";
        ::close(ready[0]);
        int busy = 0, unwritable = 0;
        SettingsAppPreferences mine(
            {"SecureKey.", "UpdateFeedUrl"}, {}, [&] { ++unwritable; }, [&] { ++busy; });
        EXPECT_TRUE(mine.Set("Theme", "light"));
        EXPECT_TRUE(mine.Set("FileDialogFolder", "/home/chosen"));
        EXPECT_EQ(busy + unwritable, 0);
        EXPECT_EQ(ModeOf(folder), 0700);
        EXPECT_EQ(mine.Get("Theme", std::nullopt), "light");
        ::kill(stranger, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(stranger, &status, 0), stranger);
    }
}

}  // namespace
}  // namespace tavrel::app
