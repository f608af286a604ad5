/*
 * Renders the relay's records and pages as one-line texts, with byte blocks and lists reduced to a
 * marker or a count, and joins the base address to a request path.
 */
#include "core/sync/relay_client.h"

#include <fmt/format.h>

namespace tavrel::core::sync {

std::string RemoteRecord::ToString() const {
    return fmt::format(
        "RemoteRecord {{ EntityType = {}, EntityId = {}, HlcTimestamp = {}, UpdatedBy = {}, Ciphertext = {} }}",
        EntityType, EntityId, HlcTimestamp, UpdatedBy.ToString(), Ciphertext ? "byte[]" : "");
}

std::string RemoteTombstone::ToString() const {
    return fmt::format("RemoteTombstone {{ EntityType = {}, EntityId = {}, HlcTimestamp = {}, DeletedBy = {} }}",
                       EntityType, EntityId, HlcTimestamp, DeletedBy.ToString());
}

// A null list prints as nothing and an empty one as 0, so the two can be told apart.
std::string SyncPullResult::ToString() const {
    return fmt::format("SyncPullResult {{ Records = {}, Tombstones = {}, MaxCursor = {}, HasMore = {} }}",
                       Records ? std::to_string(Records->size()) : "", Tombstones ? std::to_string(Tombstones->size()) : "",
                       MaxCursor, HasMore);
}

std::string RelayEndpoints::Address(std::string_view path) const {
    // Only the view is shortened, and by every trailing slash: "host//" with "/sync/pull" gives
    // "host/sync/pull".
    std::string_view base = BaseAddress;
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base) + std::string(path);
}

}  // namespace tavrel::core::sync
