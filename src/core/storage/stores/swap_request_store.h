#pragma once
// Swap requests: the holder of a roster slot asks to hand it over; a person with the right resolves it.
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/rosters.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class ISwapRequestStore {
public:
    virtual ~ISwapRequestStore() = default;
    // The requests of one slot, in the order first stored.
    virtual std::vector<entities::SwapRequest> GetSwapRequestsForSlot(const Guid& assignmentSlotId,
                                                                      std::stop_token stop = {}) = 0;
    // Stamped with the empty actor: a request has no UpdatedBy.
    virtual void SaveSwapRequest(const entities::SwapRequest& request, std::stop_token stop = {}) = 0;
};

class SwapRequestStore : public ISwapRequestStore, public StoreBase {
public:
    SwapRequestStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::SwapRequest> GetSwapRequestsForSlot(const Guid& assignmentSlotId,
                                                              std::stop_token stop) override;
    void SaveSwapRequest(const entities::SwapRequest& request, std::stop_token stop) override;

    static entities::SwapRequest MapSwapRequest(const db::Reader& row);
};

}  // namespace tavrel::core::storage
