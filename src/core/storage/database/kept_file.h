#pragma once
// A file that the user keeps (a backup, a saved PDF, the restore's record, the preferences), replaced whole
// or not at all.
//
// Guarantees of every save here:
// - the new bytes go into a new file beside the name, 0600 whatever the umask, never one that is there and
//   never through a link; it takes the name only once written and flushed, and the folder is flushed after;
// - a link at the name is itself replaced, its target left alone;
// - until the rename, the entry at the name stays as it was; a failure removes only names this save made,
//   while they still reach its file;
// - the new file is hidden (".NAME.<mark>.part") while it has a name of its own; its mark names the machine,
//   the boot and the process that made it, and it is locked (flock) from before it has a name where the file
//   system makes unnamed files, else from just after it is made;
// - once the name holds it, what killed saves left in that folder goes: hidden files of this mark whose maker
//   is gone (this user's plain files with one name that no lock holds). Another program's file stays,
//   whatever its name, and so does a live save's.
//
// Failure kinds (a DatabaseError's Kind):
// - before the rename: the system error's kind (Full, ReadOnly, Io, ...), or OperationCanceledError for
//   `stop`;
// - Conflict: saved, then another save of the user's to that name replaced it at once;
// - NotYours: the name holds a file other than the one written (another user swapped it in a folder they may
//   change);
// - NotConfirmed: saved, but the folder's flush failed, so a power cut could still undo it.
#include <exception>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/storage/database/file_handle.h"

namespace tavrel::core::storage {

// Replaces the entry at `file` with a file of these bytes. `newName`, when given, is the name the new file
// takes before the rename, in a folder of this program's own whose clean-up looks for it: one left there by a
// crash is replaced, any other entry there (a link, a second name, a file a live save holds) fails the save
// and stays.
void ReplaceKeptFile(const std::filesystem::path& file, std::string_view bytes, std::stop_token stop = {},
                     const std::filesystem::path& newName = {});

// The same for a file that marks work under way: the handle returned reaches the file made, and holds its lock
// (flock, exclusive) until it ends, so that a look at the name can tell it is held. A failure after the rename
// removes the name again while it holds the file made: none is left of a file that failed.
FileHandle ReplaceAndHoldKeptFile(const std::filesystem::path& file, std::string_view bytes);

// Removes the name `file` when it still reaches the file that `held` reaches, then flushes its folder: another
// file put at that name meanwhile stays. Whether the name was removed.
bool RemoveHeldFile(const std::filesystem::path& file, const FileHandle& held);

// Removes `newName` when it is what a killed ReplaceKeptFile left (this user's plain file with one name that
// no save holds), and what killed saves left beside it.
void RemoveKeptFileLeftover(const std::filesystem::path& newName);

// Removes from `folder` what killed saves into it left, as a save there does once it is done.
void RemoveKeptFileLeftovers(const std::filesystem::path& folder);

// The name that `entry`, a save's hidden new file (".NAME.<mark>.part"), was made for (a long name cut as the
// save cut it); nothing when `entry` is no such file.
std::optional<std::string_view> KeptFileLeftoverFor(std::string_view entry);

// Copies `from` into `to` as ReplaceKeptFile replaces it, reading `from` whole first.
void CopyIntoKeptFile(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::stop_token stop = {});

// What the user is told when a save into `target` by ReplaceKeptFile or CopyIntoKeptFile failed, in the words
// of a folder the user chose: by the step that failed, saved but not confirmed, a name that holds another
// file, or not saved, with what a look at `target` finds (the file that was there unchanged, or no file).
// `what` leads the text ("The backup").
std::string KeptFileFailureText(std::string_view what, const std::exception_ptr& failure,
                                const std::filesystem::path& target);

}  // namespace tavrel::core::storage
