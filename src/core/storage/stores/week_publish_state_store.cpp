/*
 * Reads and saves week publication states through one column table handed to the StoreBase
 * helpers, so both directions use the same column list.
 */
#include "core/storage/stores/week_publish_state_store.h"

namespace tavrel::core::storage {
namespace {

using entities::WeekPublishState;

// The table name comes from the entity's reflected name, so changing that name also changes which
// table the SQL addresses.
const ColumnTable<WeekPublishState>& StateColumns() {
    static const ColumnTable<WeekPublishState> table(
        Reflect<WeekPublishState>::Name,
        {Col<&WeekPublishState::Id>("Id"), Col<&WeekPublishState::WeekStart>("WeekStart"),
         Col<&WeekPublishState::Module>("Module"), Col<&WeekPublishState::Published>("Published"),
         Col<&WeekPublishState::UpdatedAt>("UpdatedAt"), Col<&WeekPublishState::UpdatedBy>("UpdatedBy")});
    return table;
}

}  // namespace

std::vector<WeekPublishState> WeekPublishStateStore::GetAllWeekPublishStates(std::stop_token stop) {
    // The lambda captures by reference, so it must finish before this method returns.
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, StateColumns().Select() + " ORDER BY rowid", {}, StateColumns().Reader(), stop);
    });
}

void WeekPublishStateStore::SaveWeekPublishState(const WeekPublishState& state, std::stop_token stop) {
    SaveStamped(StateColumns(), state, stop);
}

}  // namespace tavrel::core::storage
