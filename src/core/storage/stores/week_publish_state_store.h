#pragma once
// Week publication states: whether one schedule module of one week is published. The week start is stored in
// the invariant date text of every other date column, whatever the current culture.
#include <stop_token>
#include <vector>

#include "core/entities/rosters.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IWeekPublishStateStore {
public:
    virtual ~IWeekPublishStateStore() = default;
    // Every stored state, in the order first stored; week starts as stored (not moved to a Monday).
    virtual std::vector<entities::WeekPublishState> GetAllWeekPublishStates(std::stop_token stop = {}) = 0;
    virtual void SaveWeekPublishState(const entities::WeekPublishState& state, std::stop_token stop = {}) = 0;
};

class WeekPublishStateStore : public IWeekPublishStateStore, public StoreBase {
public:
    WeekPublishStateStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::WeekPublishState> GetAllWeekPublishStates(std::stop_token stop) override;
    void SaveWeekPublishState(const entities::WeekPublishState& state, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
