#pragma once
// POSIX access lists for the tests, in setfacl's short text ("u::rwx,u:54322:rwx,g::r-x,m::rwx,o::r-x").
#include <acl/libacl.h>
#include <sys/acl.h>

#include <filesystem>
#include <string>

namespace tavrel::test {

// Sets the access list of `path` (or its default list, a folder's only) to `text`; whether it took.
inline bool SetAccessList(const std::filesystem::path& path, const std::string& text, bool defaults = false) {
    acl_t list = ::acl_from_text(text.c_str());
    if (!list) return false;
    const bool set = ::acl_set_file(path.c_str(), defaults ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, list) == 0;
    ::acl_free(list);
    return set;
}

// The list as setfacl's short text, empty when there is none (a default list) or it cannot be read.
inline std::string AccessList(const std::filesystem::path& path, bool defaults = false) {
    acl_t list = ::acl_get_file(path.c_str(), defaults ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS);
    if (!list) return {};
    std::string text;
    if (char* shown = ::acl_to_any_text(list, nullptr, ',', TEXT_NUMERIC_IDS | TEXT_ABBREVIATE)) {
        text = shown;
        ::acl_free(shown);
    }
    ::acl_free(list);
    return text;
}

}  // namespace tavrel::test
