// The refusals of the owner checks and their sentences: each names what is refused and the change that mends it.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/common/errors.h"
#include "core/storage/database/database_files.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/database/owned_files_walk.h"
#include "core/storage/db/failure_kind.h"

namespace tavrel::core::storage {

namespace {

using owned::OthersWriting;
using owned::Writers;

[[noreturn]] void Refuse(const std::string& text) { throw DatabaseError(text, 0, DatabaseFailure::NotYours); }

// The change that stops others writing `entry`, for its owner to make (`sudo` when that is root).
std::string MendOf(const std::filesystem::path& entry, const Writers& writers, bool sudo, bool file = false) {
    const std::string as = sudo ? "sudo " : "";
    if (writers.Default)
        return fmt::format("{}setfacl -k {}, which removes its default access list", as, entry.string());
    if (!writers.Entry.empty())
        return fmt::format("{0}setfacl -x {1} {2}, or {0}setfacl -b {2} to remove its whole access list", as,
                           writers.Entry, entry.string());
    return fmt::format("{}chmod {} {}", as, file ? "600" : "go-w", entry.string());
}

std::string ChangeOf(const OpenFolder& open) {
    Writers writers;
    writers.Entry = open.ListEntry;
    return MendOf(open.Folder, writers, open.RootOwns);
}

// Why others may change the folder or file, in the sentence's words.
std::string HowOthersWrite(const Writers& writers) {
    if (writers.Default) return " (its default access list lets them change what is made in it)";
    if (!writers.Entry.empty()) return fmt::format(" (its access list lets {} write it)", writers.Entry);
    return {};
}

void RefuseForeignFolder(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return;  // a missing folder: the open says so
    if (!IsTheUser(st.st_uid))
        Refuse(
            fmt::format("The data folder {} belongs to another user, who could read or change what is "
                        "kept in it, so nothing in it is opened. Move that folder out of the way (whoever "
                        "looks after this computer can, if you may not), then try again.",
                        folder.string()));
    if (const Writers writers = OthersWriting(st, -1, folder, true); writers.Any)
        Refuse(
            fmt::format("Other users can change the data folder {}{}, so they could put files of their own "
                        "in it; nothing in it is opened. Make the folder writable for your user alone (for "
                        "example with {}), then try again.",
                        folder.string(), HowOthersWrite(writers), MendOf(folder, writers, false)));
}

[[noreturn]] void RefuseLink(const std::filesystem::path& file) {
    Refuse(
        fmt::format("{} in the data folder is a link or not a plain file, so the database is not opened: "
                    "no link is followed there. Move it out of the data folder, then try again.",
                    file.string()));
}

// A file beside the database, looked at without following a link.
void RefuseForeignEntry(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode)) RefuseLink(file);
    if (!IsTheUser(st.st_uid)) Refuse(FileOfAnotherUserText(file));
}

}  // namespace

std::string OpenFolderText(const OpenFolder& open, std::string_view reached, std::string_view refused,
                           std::string_view then) {
    // Inside a user namespace an owner it does not map reads as one uid, which may be anyone's.
    const std::string_view unnamed =
        "has an owner that Tavrel cannot name: it runs in a user namespace that does not map that owner, who "
        "may be another user";
    if (open.Link && open.OwnerUnnamed)
        return fmt::format(
            "The link {} on the way to {} {}, in a folder that others can change: its owner could point it "
            "elsewhere at any moment, so {}. Start Tavrel outside that namespace, or put a link of your own or "
            "the folder itself in its place, then {}.",
            open.Folder.string(), reached, unnamed, refused, then);
    if (open.Link)
        return fmt::format(
            "The link {} on the way to {} belongs to another user, in a folder that others can change: its "
            "owner could point it elsewhere at any moment, so {}. Put a link of your own or the folder "
            "itself in its place (whoever looks after this computer can remove it, if you may not), then {}.",
            open.Folder.string(), reached, refused, then);
    // Never the advice to take the folder over: it is another user's, and may be theirs for a reason.
    if (open.OwnerUnnamed)
        return fmt::format(
            "The folder {} on the way to {} {}, able to put a folder of their own in place of the one below "
            "it, so {}. Start Tavrel outside that namespace, or in one that maps the owner of that folder (ls "
            "-ld {} outside it shows who that is), then {}.",
            open.Folder.string(), reached, unnamed, refused, open.Folder.string(), then);
    if (open.OthersOwn)
        return fmt::format(
            "The folder {} on the way to {} belongs to another user, who could put a folder of their own in "
            "place of the one below it, so {}. Keep Tavrel's folders under folders that only you or root own "
            "(ls -ld {} shows that folder's owner; whoever looks after this computer can tell why it is "
            "theirs), then {}.",
            open.Folder.string(), reached, refused, open.Folder.string(), then);
    Writers writers;
    writers.Entry = open.ListEntry;
    return fmt::format(
        "Other users can change the folder {} on the way to {}{}, so they could put a folder of their own in "
        "place of the one below it; {}. Make the folder writable for its owner alone (for example with {}), "
        "then {}.",
        open.Folder.string(), reached, HowOthersWrite(writers), refused, ChangeOf(open), then);
}

std::string FileOfAnotherUserText(const std::filesystem::path& file) {
    return fmt::format(
        "The file {} in the data folder belongs to another user, so the database is not opened. Move "
        "that file out of the data folder (whoever looks after this computer can, if you may not), then "
        "try again.",
        file.string());
}

void RefuseFilesOfOthers(const std::filesystem::path& database) {
    // Every folder the engine passes through, here and to where a linked database file points: once none of
    // them lets another user replace what is in it, the path it walks again for each file leads where this
    // walk led.
    if (const auto open = OpenFolderOnTheWay(database))
        Refuse(OpenFolderText(*open, "the database", "nothing of the database is opened", "try again"));
    const auto real = RealDatabasePath(database);
    RefuseForeignFolder(real.parent_path());
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0) {
        if (!IsTheUser(st.st_uid)) Refuse(FileOfAnotherUserText(real));
        // The engine keeps a log, an index and a lock beside each name: two programs saving by two names
        // would each think itself alone with the file.
        if (st.st_nlink > 1)
            Refuse(
                fmt::format("The database file {} has a second name (a hard link to it elsewhere), and two "
                            "programs saving by its two names would destroy it, so it is not opened. Keep one "
                            "name: delete the other (find / -xdev -samefile {} lists both), putting a copy "
                            "there instead of a link where one is wanted, then try again.",
                            real.string(), real.string()));
        if (const Writers writers = OthersWriting(st, -1, real); writers.Any)
            Refuse(fmt::format(
                "Other users can change the database file {}{}, so the database is not opened. "
                "Make the file writable for your user alone (for example with {}), then try again.",
                real.string(), HowOthersWrite(writers), MendOf(real, writers, false, true)));
    }
    for (std::string_view suffix : kDatabaseSideFileSuffixes)
        RefuseForeignEntry(real.string() + std::string(suffix));
}

void KeepOpenedFileToItsOwner(const FileHandle& handle, const std::filesystem::path& file) {
    struct stat st {};
    if (::fstat(handle.Get(), &st) != 0) return;  // the open meets it
    if (!S_ISREG(st.st_mode)) RefuseLink(file);
    if (!IsTheUser(st.st_uid)) Refuse(FileOfAnotherUserText(file));
    if ((st.st_mode & 07777) == 0600) return;
    // Left at its mode, others could still read or change it: the open does not go on.
    if (const int error = handle.NarrowTo(0600))
        throw DatabaseError(fmt::format("Cannot make {} readable and writable by its owner alone: {}",
                                        file.string(), std::strerror(error)),
                            0, db::FileFailureKind(error));
}

void KeepFileToItsOwner(const std::filesystem::path& file) {
    // A handle of this kind neither reads nor writes the file, and its close leaves the process's locks on
    // the file alone, the engine's included.
    const FileHandle handle(::open(file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (handle) KeepOpenedFileToItsOwner(handle, file);
}

}  // namespace tavrel::core::storage
