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
#include "core/common/errors.h"
#include "core/storage/repository.h"

namespace tavrel::core::backup {

// Moves one file (a rename on the same file system); a DatabaseError of the system error's kind on failure. A
// seam for tests.
using MoveFile = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Deletes one file where it exists; a DatabaseError of the system error's kind when it cannot. A seam for tests.
using RemoveFile = std::function<void(const std::filesystem::path& file)>;
void RemoveExistingFile(const std::filesystem::path& file);

// The database file and its side files, moved next to themselves under a set-aside name. A small state file
// beside them says how far a replacement got, so one cut short by a crash is finished at the next start. The
// database file is set aside last and put back first: while its copy is aside, no file at the database's
// place belongs to the previous database.
class DatabaseSetAside {
public:
    // Moves each file that exists. When a move fails, the files already moved are moved back and the error
    // propagates: nothing stays aside, unless a move back fails too (the next open puts it back). An
    // InvalidOperationError, moving nothing, while an earlier replacement is unfinished.
    static DatabaseSetAside Move(const std::filesystem::path& database, const MoveFile& move = RenameFile);
    // Deletes what is now at the database's place and, only once all of it is gone, moves the files back.
    // The first error propagates; what is still aside stays so until the next open puts it back.
    void PutBack(const MoveFile& move = RenameFile, const RemoveFile& remove = RemoveExistingFile);
    // Deletes the files set aside; errors are ignored.
    void Discard() noexcept;

    static std::filesystem::path AsideName(const std::filesystem::path& file);
    static std::filesystem::path StateName(const std::filesystem::path& database);

private:
    std::filesystem::path database_;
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

// Finishes a replacement that a crash or a failed put-back left unfinished, before the database is opened: a
// restore that had not completed gives the previous database back, and whatever is at the database's place
// that is not the previous database's own (a partial new database, a log or index of another) is deleted
// first; one that had completed keeps the new database and deletes the files set aside. Returns whether
// anything was left to finish. Nothing may have the database open meanwhile.
bool RecoverInterruptedReplacement(const std::filesystem::path& database, const MoveFile& move = RenameFile,
                                   const RemoveFile& remove = RemoveExistingFile);

// How the text of a restore's failure begins whose previous database could not be put back at once.
inline constexpr std::string_view kPutBackFailedLead =
    "The restore failed, and putting the previous database back failed too";

// Sets the database aside, restores the data into a new one and discards the old files; on any failure the
// old database is put back and the error propagates. When putting it back fails too, a DatabaseError of kind
// NotPutBack propagates instead, with the restore's own failure nested in it. Data that
// BackupService::RestoreRefusal refuses fails with a FormatError of that text before anything is touched.
void RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data, std::stop_token stop = {},
                              const MoveFile& move = RenameFile, const RemoveFile& remove = RemoveExistingFile);

}  // namespace tavrel::core::backup
