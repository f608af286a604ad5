#pragma once
// A restore that never loses the data it replaces: the database files are moved aside, the backup is restored
// into a new database, and the files moved aside are discarded on success or put back on any failure.
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/backup/backup_data.h"
#include "core/storage/repository.h"

namespace tavrel::core::backup {

// Moves one file (a rename on the same file system); a DatabaseError of the system error's kind on failure. A
// seam for tests.
using MoveFile = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The database file and its side files, moved next to themselves under a set-aside name. A small state file
// beside them says how far a replacement got, so one cut short by a crash is finished at the next start.
class DatabaseSetAside {
public:
    // Moves each file that exists. When a move fails, the files already moved are moved back and the error
    // propagates: nothing stays aside.
    static DatabaseSetAside Move(const std::filesystem::path& database, const MoveFile& move = RenameFile);
    // Deletes what is now at the database's place and moves the files back. Every file is tried; the first
    // error propagates after the others were moved.
    void PutBack(const MoveFile& move = RenameFile);
    // Deletes the files set aside; errors are ignored.
    void Discard() noexcept;

    static std::filesystem::path AsideName(const std::filesystem::path& file);
    static std::filesystem::path StateName(const std::filesystem::path& database);

private:
    std::filesystem::path database_;
    std::vector<std::filesystem::path> moved_;  // original names
};

// What the restore needs of the owner of the open database.
struct DatabaseOwner {
    // A new database at the path, with the schema and the standard duty types, encrypted with the key of the
    // database it replaces.
    using OpenNew = std::function<std::shared_ptr<storage::IRidedorudureRepository>()>;

    std::filesystem::path DatabasePath;
    // Runs the whole replacement: only when the key of the database in place can be had (else it throws and
    // runs nothing), with every kept handle closed and no other thread's connection in use until it returns,
    // the work's own connections excepted; the next open starts afresh.
    std::function<void(const std::function<void(const OpenNew&)>&)> Replace;
};

// Finishes a replacement that a crash cut short, before the database is opened: a restore that had not
// completed gives the previous database back (the partial one is deleted); one that had completed keeps the
// new database and deletes the files set aside. Returns whether anything was left to finish.
bool RecoverInterruptedReplacement(const std::filesystem::path& database, const MoveFile& move = RenameFile);

// How the text of a restore's failure begins whose previous database could not be put back at once.
inline constexpr std::string_view kPutBackFailedLead =
    "The restore failed, and putting the previous database back failed too";

// Sets the database aside, restores the data into a new one and discards the old files; on any failure the
// old database is put back and the error propagates. When putting it back fails too, a DatabaseError of kind
// NotPutBack propagates instead, with the restore's own failure nested in it. Data that
// BackupService::RestoreRefusal refuses fails with a FormatError of that text before anything is touched.
void RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data, std::stop_token stop = {},
                              const MoveFile& move = RenameFile);

}  // namespace tavrel::core::backup
