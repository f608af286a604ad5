#pragma once
// The data folder and the database's files are their user's alone: who owns them and who may change them (by
// their mode bits and by their access lists) is looked at before anything there is opened or made, and a file
// is narrowed through a handle that follows no link. owned_files.cpp holds the walk and who may write,
// owned_files_refusals.cpp the refusals and their sentences, private_folder.cpp the folders made, and
// users_folder.cpp the handles of a folder of the user's own copies.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::core::storage {

class FileHandle;

// Whether `owner` is this user: the process's own uid, when the process can name it. Inside a user namespace
// every owner it does not map reads as the overflow uid, which may be anyone's, the process's own included.
bool IsTheUser(uid_t owner);

// The database's path as the engine opens it: absolute, with every link that exists resolved (a missing
// file's folder is still resolved). Every spelling of one database gives one real path.
std::filesystem::path RealDatabasePath(const std::filesystem::path& database);

// A folder that lets another user replace what is in it: one that neither the user nor root owns, or that
// others can write and that is not sticky. Others can write it by its group or other write bit, or by an
// entry of its access list that lets a user but the user and root, or a group but the user's own, write
// (through the list's mask). Or a link that another user owns in a folder that others can write: its owner
// can point it elsewhere at any moment.
struct OpenFolder {
    std::filesystem::path Folder;  // the folder, or the link
    bool OthersOwn = false;        // neither the user nor root owns it
    bool RootOwns = false;         // and the user is not root: the change needs root's rights
    std::string ListEntry = {};    // the access list's entry that lets another write it ("u:NAME", "g:NAME")
    bool Link = false;             // `Folder` is another user's link
    bool OwnerUnnamed = false;     // its owner is one this process's user namespace does not map
};

// The first open folder on the way to `entry`, from the file system's root down, each link followed where it
// is met, so that the folder holding a link and the folders on the way to where it points are looked at
// alike; a link met in a folder that others can write (a sticky one open to all among them) is followed only
// when it is the user's or root's, as the system's link protection asks. The folder that holds what is
// reached at the end is left out: its callers hold it to their own rule. Nothing when there is none (the walk
// ends where an entry is missing). A default access list on a folder on the way does not open it: it gives
// nothing on that folder, and what it hands down shows in the access list of each folder below, looked at in
// turn.
std::optional<OpenFolder> OpenFolderOnTheWay(const std::filesystem::path& entry);

// The sentence refusing `open`: it names the folder, what is on the way (`reached`, "the database"), what is
// not done for it (`refused`), the change that mends it, and what to do after (`then`, "try again").
std::string OpenFolderText(const OpenFolder& open, std::string_view reached, std::string_view refused,
                           std::string_view then);

// The sentence refusing a file in the data folder that another user owns.
std::string FileOfAnotherUserText(const std::filesystem::path& file);

// A DatabaseError of kind NotYours, naming the folder or file and saying what to do, when a folder on the way
// to the database is open (OpenFolderOnTheWay), when the database's folder (links resolved), or its file
// where there is one, belongs to another user or another user can change it, or when the file has a second
// name (a hard link). Write access through a group counts as another user's unless the group is the user's
// own, with no other member and no other user's primary group; an access list counts as the mode bits do, and
// the data folder's default list too (what is made there would carry its entries).
void RefuseFilesOfOthers(const std::filesystem::path& database);

// Whether the entry at `path` (links followed) is this user's, a folder when `folder` is set and a plain file
// otherwise, and no other user can change it, by the same rule: write access through the user's own group,
// with no other member, is the user's; the access list counts, and a folder's default list.
bool OnlyTheUserMayChange(const std::filesystem::path& path, bool folder);
// The same rule for what the open handle `fd` reaches: judges the very file that is read through it.
bool OnlyTheUserMayChangeOpened(int fd, bool folder);

// A file beside the database, for its owner alone: opened without following a link, by a handle whose close
// drops none of the process's locks on it, and narrowed to 0600 through that handle. Nothing when it is
// missing or cannot be looked at (the open meets that); a DatabaseError of kind NotYours when it is a link,
// not a plain file, or another user's; of the system error's kind when it cannot be narrowed.
void KeepFileToItsOwner(const std::filesystem::path& file);
// The same for the file `handle` reaches, named `file` in what is told: refuses what is not a plain file or
// is another user's, narrows it to 0600 through the handle.
void KeepOpenedFileToItsOwner(const FileHandle& handle, const std::filesystem::path& file);

// Makes `folder` and each missing folder on the way to it 0700, whatever the umask, and narrows `folder` to
// 0700 when it is there already and this user's; a default access list that each of them would inherit, or
// that `folder` has, is removed. A folder reached through a link, or another user's, is left as it is (the
// open refuses the latter); nothing is made when a folder on the way is open (OpenFolderOnTheWay). Errors are
// left for the open to meet.
void MakePrivateFolder(const std::filesystem::path& folder);

// A handle of the folder `folder` names, opened without following a link at that name, when no folder on the
// way lets another user replace it (OpenFolderOnTheWay) and it is this user's and closed to others' writes,
// its access and default lists included (OnlyTheUserMayChangeOpened); an empty handle otherwise.
FileHandle OpenUsersFolder(const std::filesystem::path& folder);

// Removes, through a handle of `folder` as OpenUsersFolder gives it, each entry whose name `pick` takes that
// is this user's plain file with no second name, still the one judged when it goes. Nothing when the folder
// is not the user's alone; a link, a folder or another user's file stays.
void RemoveUsersFilesIn(const std::filesystem::path& folder,
                        const std::function<bool(std::string_view)>& pick);

// Removes `folder` and what it holds that is this user's, through handles that follow no link, when
// OpenUsersFolder opens it: files and links go, folders are emptied so and go; another user's entry stays, and
// with it the folders that hold it. Errors are ignored.
void RemoveUsersFolder(const std::filesystem::path& folder);

// Appends `bytes` in one write to the file `name` in `folder`, reached through a handle as OpenUsersFolder
// gives it: the user's plain file with no second name, or a new one, never through a link, 0600 whatever the
// umask. Whether all of it was written; never throws.
bool AppendToUsersFile(const std::filesystem::path& folder, std::string_view name,
                       std::string_view bytes) noexcept;

}  // namespace tavrel::core::storage
