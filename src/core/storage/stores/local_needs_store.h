#pragma once
// The ridedorudure's local-needs topics.
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/meetings.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class ILocalNeedsStore {
public:
    virtual ~ILocalNeedsStore() = default;

    virtual std::vector<entities::LocalNeedsTopic> GetAllLocalNeedsTopics(std::stop_token stop = {}) = 0;
    // InvalidOperationError, before anything is written, for a topic without a title.
    virtual void SaveLocalNeedsTopic(const entities::LocalNeedsTopic& topic, std::stop_token stop = {}) = 0;
    // Tombstones the id also when there was no row.
    virtual void DeleteLocalNeedsTopic(const Guid& id, std::stop_token stop = {}) = 0;
};

class LocalNeedsStore : public ILocalNeedsStore, public StoreBase {
public:
    LocalNeedsStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::LocalNeedsTopic> GetAllLocalNeedsTopics(std::stop_token stop) override;
    void SaveLocalNeedsTopic(const entities::LocalNeedsTopic& topic, std::stop_token stop) override;
    void DeleteLocalNeedsTopic(const Guid& id, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
