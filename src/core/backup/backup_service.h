#pragma once
// Backup and restore of the field-service data: the export from the stores, the file, the summary shown
// before a restore, and the restore into a database that holds nothing but what a new database holds.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/backup/backup_data.h"
#include "core/common/clock.h"
#include "core/storage/repository.h"

namespace tavrel::core::backup {

// The refusals of a document that cannot be restored.
inline constexpr std::string_view kNotABackupText = "This file is not a Tavrel backup, or it is damaged.";
inline constexpr std::string_view kNewerBackupText =
    "This file holds no backup that this version can restore.";

// How far a restore has come: the items written so far of all it writes, read from any thread. The items
// stay uncommitted until the restore ends.
struct RestoreProgress {
    std::atomic<std::size_t> Written{0};
    std::atomic<std::size_t> Total{0};

    // "Restoring the backup… 1200 of 55210 items written."
    std::string Text() const;
};

class BackupService {
public:
    // The largest backup file that is read.
    static constexpr std::uintmax_t kMaxFileBytes = 100ull * 1024 * 1024;
    // Dated assignments are exported from this many years before today to as many after.
    static constexpr int kAssignmentYears = 5;

    // Every store read in turn: the profile, groups, people, duty links, meeting times, the assignments of the
    // window around today, unavailability and the circuit overseer visits, each list in the store's order.
    static BackupData Export(storage::IRidedorudureRepository& repository, const IClock& clock,
                             std::stop_token stop = {});
    static BackupData Export(storage::IRidedorudureRepository& repository, std::stop_token stop = {});

    // Creates or replaces the file, readable and writable by its owner only, as storage::ReplaceKeptFile does:
    // on a failure the file that was there is unchanged (unless only the folder's last flush failed), and a
    // link there is replaced, never its target. The directory must exist. Returns once the file and its
    // folder are flushed to the disk.
    static void Write(const std::filesystem::path& path, const BackupData& data, std::stop_token stop = {});
    // None when the file holds the JSON literal null. FormatError for a file beyond the size limit or one
    // that breaks a reading rule; Error when the file cannot be read.
    static std::optional<BackupData> Read(const std::filesystem::path& path, std::stop_token stop = {});

    // Why the data read from a file cannot be restored, or none. A later format version than this program's
    // gives kNewerBackupText; a document that no backup writer made (without FormatVersion or CreatedAt, or
    // of a version below the first) gives kNotABackupText.
    static std::optional<std::string_view> RestoreRefusal(const BackupData& data);

    // Saves the content in the order that saves what is referred to first: profile, groups, people, duty
    // links, meeting times, assignments, unavailability, visits. Each item is saved as read, its UpdatedAt and
    // UpdatedBy kept; the first refused save ends the restore with its error.
    static void Restore(storage::IRidedorudureRepository& repository, const BackupData& data,
                        std::stop_token stop = {});
    static void Restore(storage::IRidedorudureRepository& repository, const BackupData& data,
                        RestoreProgress& progress, std::stop_token stop = {});

    // Restore into a database that was just created: the saves commit together in one transaction, or none
    // of them when one is refused (the caller then puts the replaced database back), and the whole database
    // is flushed once at the end, before this returns. The connection's setting is put back.
    static void RestoreIntoNewDatabase(storage::SqliteRidedorudureRepository& repository,
                                       const BackupData& data, std::stop_token stop = {});
    static void RestoreIntoNewDatabase(storage::SqliteRidedorudureRepository& repository,
                                       const BackupData& data, RestoreProgress& progress,
                                       std::stop_token stop = {});
    // How many people and assignments the repository holds: what a restore stored, where a backup named one
    // twice.
    static RestoredCounts StoredCounts(storage::IRidedorudureRepository& repository,
                                       std::stop_token stop = {});

    // The summary confirmed before a restore: creation time, ridedorudure name, and the counts.
    static std::string Describe(const BackupData& data);
    // A file name without a directory, from the local date and time.
    static std::string SuggestedFileName(const IClock& clock);
    static std::string SuggestedFileName();

    // Whether the name is one that SuggestedFileName gives.
    static bool IsBackupFileName(std::string_view name);
    // Copies a backup file: the copy replaces the entry at `to` as Write does, and is on the disk as Write's
    // is when this returns.
    static void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::stop_token stop = {});
    // Removes the backup files (and the hidden leftovers of their killed writes) that an earlier run left in a
    // folder of temporary copies: only the user's own plain files of those names, and only where the folder is
    // the user's alone (a link at its name, or a folder that another user could change, is left as it is);
    // errors are ignored.
    static void RemoveStaleCopies(const std::filesystem::path& folder);
};

}  // namespace tavrel::core::backup
