#include "core/storage/stores/swap_request_store.h"

namespace tavrel::core::storage {
namespace {

using entities::SwapRequest;

const ColumnTable<SwapRequest>& RequestColumns() {
    static const ColumnTable<SwapRequest> table(
        Reflect<SwapRequest>::Name,
        {Col<&SwapRequest::Id>("Id"), Col<&SwapRequest::AssignmentSlotId>("AssignmentSlotId"),
         Col<&SwapRequest::RequestedByPersonId>("RequestedByPersonId"),
         Col<&SwapRequest::ProposedReplacementPersonId>("ProposedReplacementPersonId"),
         Col<&SwapRequest::Status>("Status"), Col<&SwapRequest::ResolvedByPersonId>("ResolvedByPersonId"),
         Col<&SwapRequest::ResolvedAt>("ResolvedAt")});
    return table;
}

}  // namespace

SwapRequest SwapRequestStore::MapSwapRequest(const db::Reader& row) { return RequestColumns().Read(row); }

std::vector<SwapRequest> SwapRequestStore::GetSwapRequestsForSlot(const Guid& assignmentSlotId,
                                                                  std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(
            c, RequestColumns().Select() + R"( WHERE "AssignmentSlotId" = @AssignmentSlotId ORDER BY rowid)",
            {{"@AssignmentSlotId", ToText(assignmentSlotId)}}, &MapSwapRequest, stop);
    });
}

void SwapRequestStore::SaveSwapRequest(const SwapRequest& request, std::stop_token stop) {
    SaveStamped(RequestColumns(), request, stop);
}

}  // namespace tavrel::core::storage
