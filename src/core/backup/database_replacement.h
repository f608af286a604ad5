#pragma once
// A restore that never loses the data it replaces: the database files are moved aside, the backup is restored
// into a new database, and the files moved aside are discarded on success or put back on any failure.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/backup_data.h"
#include "core/backup/backup_service.h"
#include "core/common/errors.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/repository.h"

namespace tavrel::core::backup {

// Moves one file (a rename on the same file system); a DatabaseError of the system error's kind on failure. A
// seam for tests.
using MoveFile = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Deletes one file where it exists; a DatabaseError of the system error's kind when it cannot. A seam for tests.
using RemoveFile = std::function<void(const std::filesystem::path& file)>;
void RemoveExistingFile(const std::filesystem::path& file);
// Replaces a file whole with these bytes (0600), on the disk before it takes the file's name, as
// storage::ReplaceKeptFile does, through a new file named after it with ".new". On failure a DatabaseError of
// the system error's kind; the file is as it was, and the new one is gone. A seam for tests.
using WriteFile = std::function<void(const std::filesystem::path& file, std::string_view bytes)>;
void WriteFileToDisk(const std::filesystem::path& file, std::string_view bytes);
// Has the folder's names, as its renames and deletions so far left them, on the disk; a DatabaseError of the
// system error's kind on failure. A seam for tests.
using FlushFolder = std::function<void(const std::filesystem::path& folder)>;
void FlushFolderToDisk(const std::filesystem::path& folder);
// The bytes of a small file (the first 4 KiB at most), without following a link; none when there is no file
// there. A DatabaseError of the system error's kind when it cannot be read (a folder there counts as such).
// A seam for tests.
using ReadFile = std::function<std::optional<std::string>(const std::filesystem::path& file)>;
std::optional<std::string> ReadFileFromDisk(const std::filesystem::path& file);

// The file operations of a replacement.
struct ReplacementFiles {
    MoveFile Move = RenameFile;
    RemoveFile Remove = RemoveExistingFile;
    WriteFile Write = WriteFileToDisk;
    FlushFolder Flush = FlushFolderToDisk;
    ReadFile Read = ReadFileFromDisk;
};

// The database file and its side files, moved next to themselves under a set-aside name. A small state file
// beside them says how far a replacement got, so one cut short by a crash is finished at the next start; it
// is on the disk before its stage begins, and the folder's names are before the next stage relies on them.
// The database file is set aside last and put back first: while its copy is aside, no file at the database's
// place belongs to the previous database. It holds the path's DataFolderLock for its life.
class DatabaseSetAside {
public:
    // Moves each file that exists. When a move fails, the files already moved are moved back and the error
    // propagates: nothing stays aside, unless a move back fails too (the next open puts it back). A
    // DatabaseError of kind NotPutBack, moving nothing, while an earlier replacement is unfinished; of kind
    // InUse while another process holds the path.
    static DatabaseSetAside Move(const std::filesystem::path& database, const ReplacementFiles& files = {});
    // Deletes what is now at the database's place and, only once all of it is gone, moves back the files it
    // set aside. The first error propagates; what is still aside stays so until the next open puts it back.
    // When the database file it set aside is no longer at its set-aside name, it deletes and moves nothing: a
    // DatabaseError of kind NotPutBack says so.
    void PutBack();
    // Records that the new database is complete, then deletes the files set aside. Returns once that record
    // is on the disk (or, failing it, the state file's removal is); else a DatabaseError of kind NotPutBack,
    // with the failure nested in it, says what the next open finds: the previous database, or, when only the
    // removal's flush failed, the restored one unless a power cut comes first.
    void Discard();

    static std::filesystem::path AsideName(const std::filesystem::path& file);
    static std::filesystem::path StateName(const std::filesystem::path& database);
    // Where the recovery keeps a state file that it cannot read, for a look, when nothing else is aside.
    static std::filesystem::path UnreadStateName(const std::filesystem::path& database);

private:
    std::filesystem::path database_;
    ReplacementFiles files_;
    std::shared_ptr<storage::DataFolderLock> lock_;
    std::vector<std::filesystem::path> moved_;  // the places of the files it set aside
    std::uint64_t databaseDevice_ = 0;          // the database file set aside, when it was there
    std::uint64_t databaseInode_ = 0;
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

// What the start that finished an interrupted replacement kept at the database's place.
enum class KeptData {
    Nothing,   // nothing was left to finish
    Previous,  // the data as it was before the restore: the restore had not completed
    Restored,  // the restored data: the restore had completed, only its clean-up was left
    AsItIs,    // the database in place: the state could not be read, and nothing was set aside
};

// Finishes a replacement that a crash or a failed put-back left unfinished, before the database is opened: a
// restore that had not completed gives the previous database back, and whatever is at the database's place
// that is not the previous database's own (a partial new database, a log or index of another) is deleted
// first; one that had completed keeps the new database and deletes the files set aside. A state file whose
// bytes do not name a stage (empty, cut short, an unknown word) with the database file in place and nothing
// aside is nothing pending: it is kept under UnreadStateName. A state file that cannot be read at all is an
// unfinished replacement: a DatabaseError of kind NotPutBack, every file left as it is. Before anything is
// read or moved, a file set aside that is a link, no plain file or another user's, and a state file of another
// user's, are refused as the open refuses them (a DatabaseError of kind NotYours), every file left as it is.
// Returns what it kept.
// Runs while holding the path's DataFolderLock (a DatabaseError of kind InUse while another process holds
// it); nothing of this process may have the database open meanwhile.
KeptData RecoverInterruptedReplacement(const std::filesystem::path& database,
                                       const ReplacementFiles& files = {});

// What the user is told of a recovery's outcome, in plain words: which data is kept and that the backup can
// be restored again; `opened`: whether the open after it went through. Empty for KeptData::Nothing.
std::string KeptDataText(KeptData kept, const std::filesystem::path& database, bool opened = true);

// How the text of a restore's failure begins whose previous database could not be put back at once.
inline constexpr std::string_view kPutBackFailedLead =
    "The restore failed, and putting the previous database back failed too";

// Sets the database aside, restores the data into a new one and discards the old files; on any failure the
// old database is put back and the error propagates. When putting it back fails too, or the new database's
// completion cannot be recorded, a DatabaseError of kind NotPutBack propagates instead, with the restore's
// own failure nested in it, saying what the next open finds. Data that BackupService::RestoreRefusal refuses
// fails with a FormatError of that text before anything is touched. Returns what the new database holds.
RestoredCounts RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data,
                                        std::stop_token stop = {}, const ReplacementFiles& files = {});
// The same, telling how far it has come.
RestoredCounts RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data,
                                        RestoreProgress& progress, std::stop_token stop = {},
                                        const ReplacementFiles& files = {});

}  // namespace tavrel::core::backup
