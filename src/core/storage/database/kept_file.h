#pragma once
// A file that the user keeps (a backup, a saved PDF, the restore's record) is replaced whole or not at all: the
// new content goes into a new file beside it, which takes the name only once it is on the disk.
#include <exception>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/storage/database/file_handle.h"

namespace tavrel::core::storage {

// Replaces the entry at `file` with a file of these bytes, 0600: a new file made beside it (never one that is
// there, never through a link), written, flushed, named (locked before it has a name, where the file system
// makes a file without one), renamed over the name, then the folder flushed. A link at `file` is itself
// replaced; its target is left alone. On any failure before the rename, a DatabaseError of the system error's
// kind (OperationCanceledError when `stop` is triggered), with the new file gone and the entry at `file` as it
// was. After the rename: Conflict when another save of the user's to that name replaced it at once, NotYours
// when the name holds another file (another user swapped it in a folder they may change), NotConfirmed when
// only the folder's flush failed; a failed naming removes no entry it did not make. Once the name holds it,
// the new files that killed saves left in that folder, for any name, go: hidden files of this program's mark
// whose maker is gone (this user's plain files, with one name, that no lock holds); another program's stay.
//
// `newName`, when given, is the new file's name in a folder of this program's own, whose clean-up looks for
// it: one left there by a crash is replaced. Else the new file gets a name beside `file` that no entry has.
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
