#pragma once
// The database file and the engine's side files next to it.
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tavrel::core::storage {

inline constexpr std::array<std::string_view, 3> kDatabaseSideFileSuffixes = {"-journal", "-wal", "-shm"};

// Where a restore keeps a file of the database while it fills the new one: the file's name and
// ".restore-aside". The database's key belongs to a file there as much as to one at the database's place.
std::filesystem::path SetAsideName(const std::filesystem::path& file);

// Whether a file is there; one that cannot be looked at counts as there, since it may be.
bool MayExist(const std::filesystem::path& file);

// The small file beside the database that says how far a restore replacing it got.
std::filesystem::path ReplacementStateName(const std::filesystem::path& database);

// A restore's state file or a file set aside is beside the database: the files at its place may be a partial
// new database, or nothing, while the previous one waits to be put back. Nothing may open the path then.
bool ReplacementPending(const std::filesystem::path& database);

// For an open of a new handle: a DatabaseError of kind NotPutBack, with the text of an unfinished
// replacement, while a restore's state file or the database file set aside is beside `database` (a side file
// aside without them is only what a completed restore's clean-up left). Opening the path then would make an
// empty database there.
void RefuseOpenDuringReplacement(const std::filesystem::path& database);

// Renames the database's file `from` to `to`, over what is there; a DatabaseError of the system error's kind
// when it fails.
void RenameDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes the database's file `file`, when it is there; a DatabaseError of the system error's kind when it
// cannot be removed.
void RemoveDatabaseFile(const std::filesystem::path& file);

// The database file, then each side file's path.
std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& database);

// The database's files for their owner alone (0600) whatever the umask, before a new handle opens: refuses
// (NotYours) a folder or database file that another user owns or can change, makes an empty database file
// when there is none, so that the engine's side files, made with its mode, are so too, and narrows the files
// already there without following a link and without a handle whose close would drop the engine's locks.
// Other errors are left for the open to meet.
void KeepDatabaseFilesPrivate(const std::filesystem::path& database);

// Deletes the database file, then each side file, where they exist. Discard every kept handle first
// (SqliteRidedorudureRepository::ClearAllPools). DatabaseError when a file cannot be deleted; the files after
// it are then left alone.
void DeleteDatabaseFiles(const std::filesystem::path& database);

}  // namespace tavrel::core::storage
