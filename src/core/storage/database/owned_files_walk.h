#pragma once
// What the owner checks of the file layer share inside it: who may write an entry, and the walk from the
// root to an entry that judges each folder and link on the way.
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/storage/database/owned_files.h"

namespace tavrel::core::storage::owned {

// The uid that every owner the process's user namespace does not map reads as; none in the first namespace.
std::optional<uid_t> UnmappedOwner();

// Who, besides the user and root, may write an entry: nobody, someone through its mode bits (the group's or
// others' write bit, or the access list's entries for the file's group and for others, which the mode shows),
// or someone through an entry of an access list that names another user or group (`Entry`, as setfacl writes
// it). `Default`: what the folder's default list passes on to what is made in it.
struct Writers {
    bool Any = false;
    std::string Entry;
    bool Default = false;
};

struct AclFree {
    void operator()(void* p) const { ::acl_free(p); }
};
using AclHandle = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// Who other than the user and root may write the entry that `st` describes, reached by the handle `fd` or
// else by `path`; with `made`, a folder's default list counts too.
Writers OthersWriting(const struct stat& st, int fd, const std::filesystem::path& path, bool made = false);

// Every folder the system passes through to reach a path, from the root down, each link followed where it is
// met, and the path reached with no link left in it. A link of another user's in a folder that others may
// write is a step of its own, where the walk ends.
struct Step {
    std::filesystem::path path;
    struct stat st;
    bool foreignLink = false;
};
struct Walk {
    std::vector<Step> folders;
    std::filesystem::path reached;
};
Walk WalkTo(const std::filesystem::path& path);

// The first step of the walk but the folder `left` that lets others replace what is in it, or a link of
// another user's where others may write.
std::optional<OpenFolder> FirstOpenFolder(const Walk& walk, const std::filesystem::path& left);

// The entry that `st` describes, reached by `fd` or else by `path`, is of the kind asked, the user's, and
// closed to others' writes; a folder's default list counts.
bool OnlyTheUser(const struct stat& st, int fd, const std::filesystem::path& path, bool folder);

}  // namespace tavrel::core::storage::owned
