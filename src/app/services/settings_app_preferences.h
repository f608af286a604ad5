#pragma once
// The preferences over QSettings (one instance per call, so any thread may use them), and the application's
// one typed setting on top of them. The preferences file is kept 0600 in a 0700 folder.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/app_preferences.h"

namespace tavrel::app {

class SettingsAppPreferences final : public core::storage::IAppPreferences {
public:
    // `guarded`: the prefixes of the keys whose texts are trusted only from a file that no other user can
    // write; a write to a file that another user could have written drops them first. `unreadable` runs
    // once, on the thread that met it, when the file is first found that cannot be read (or holds lines that
    // are no settings); `unwritable` once, when a write first did not reach the disk; `busy` once, when a
    // write was not stored because another process of the user's kept writing the file for the whole bound.
    explicit SettingsAppPreferences(std::vector<std::string> guarded = {},
                                    std::function<void()> unreadable = {},
                                    std::function<void()> unwritable = {}, std::function<void()> busy = {})
        : guarded_(std::move(guarded)),
          unreadable_(std::move(unreadable)),
          unwritable_(std::move(unwritable)),
          busy_(std::move(busy)) {}

    // How long a write waits for another process's write of the file before it gives up; the start's own
    // write waits for none.
    static constexpr std::chrono::milliseconds kWriteWait{3000};

    // Texts are parsed from the bytes of one read of the file. Once a read has failed (no access, a read
    // error, a malformed file) every Get gives its default and nothing is written to the file while this
    // object lives: a write would rewrite it from what could not be read.
    Text Get(std::string_view key, const Text& defaultValue) const override;
    // Whether the change reached the file: nothing is written to a file that could not be read, behind an
    // open folder or through a link at its name, or that holds a value other than a text; a write that did
    // not reach the disk is told. The new text is made in memory and replaces the file whole, the user's
    // processes writing it in turn.
    bool Set(std::string_view key, std::string_view value) override;
    bool Remove(std::string_view key) override;
    // The file (with its links resolved) and its folder are this user's and closed to others' writes, and no
    // folder on the way to it is open (core::storage::OpenFolderOnTheWay); true while there is no file and no
    // folder on the way is open.
    bool OnlyThisUserCanWrite() const override;
    // Judges the file through the handle it is read by, and follows no link at its name.
    TrustedText GetTrusted(std::string_view key) const override;
    // A read of the file has failed: it is left as it is for the rest of the run.
    bool Unreadable() const { return unreadableSeen_.load(); }

    // Makes an existing file 0600 and its folder 0700, dropping the guarded texts first when another user
    // could have written them; the keys dropped, once the file without them is on the disk. Like every write,
    // nothing while a folder on the way to the file is open; and nothing while another process writes it (the
    // start waits on no other process: the next write does it).
    std::vector<std::string> KeepPrivate();

    // The preferences file.
    static std::filesystem::path FilePath();
    // The sentence naming a folder on the way to the file that another user could swap, and the change that
    // mends it; nothing when there is none.
    static std::optional<std::string> OpenFolderRefusal();

private:
    struct Written {
        bool Stored = false;
        std::vector<std::string> Dropped;
    };
    template <typename Change, typename Holds>
    Written Write(Change change, Holds holds, std::chrono::milliseconds wait = kWriteWait);
    void MarkUnreadable() const;
    void MarkUnwritable();
    void MarkBusy();
    std::vector<std::string> guarded_;
    std::function<void()> unreadable_;
    std::function<void()> unwritable_;
    std::function<void()> busy_;
    mutable std::atomic<bool> unreadableSeen_{false};
    mutable std::once_flag told_;
    std::once_flag toldUnwritable_;
    std::once_flag toldBusy_;
};

class AppSettings {
public:
    static constexpr std::string_view kFullCircuitOverseerProgramKey = "FullCircuitOverseerProgram";
    static constexpr std::string_view kTrueText = "true";
    static constexpr std::string_view kFalseText = "false";

    explicit AppSettings(core::storage::IAppPreferences& preferences) : preferences_(preferences) {}

    // False unless the stored text is exactly the true text.
    bool FullCircuitOverseerProgram() const;
    // Whether it was stored.
    bool SetFullCircuitOverseerProgram(bool value);

private:
    core::storage::IAppPreferences& preferences_;
};

}  // namespace tavrel::app
