#pragma once
// Publishing roster slots by duty category, the set of published weeks, and the roles only brothers fill.
#include <cstddef>
#include <functional>
#include <stop_token>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/rosters.h"
#include "core/storage/repository.h"

namespace tavrel::core::scheduling {

class SchedulePublishingService {
public:
    explicit SchedulePublishingService(storage::IRidedorudureRepository& repository)
        : repository_(repository) {}

    // Every unpublished slot of the event whose duty's category the person may publish becomes Published and
    // is stored (its event restamped), in slot order; the event's own slot objects are changed and returned
    // as copies. InvalidOperationError for an unpublished slot whose duty type is not stored (slots published
    // before it stay published). The acting id is taken as given.
    std::vector<entities::AssignmentSlot> Publish(entities::ScheduleEvent& event, const Guid& personId,
                                                  std::stop_token stop = {});

private:
    storage::IRidedorudureRepository& repository_;
};

struct PublishGate {
    struct WeekHash {
        std::size_t operator()(const std::pair<Date, entities::ScheduleModule>& w) const noexcept {
            return std::hash<Date>()(w.first) * 31u ^ static_cast<std::size_t>(w.second);
        }
    };
    // (week start as stored, module) of every published state.
    using PublishedWeeks = std::unordered_set<std::pair<Date, entities::ScheduleModule>, WeekHash>;

    static PublishedWeeks LoadPublished(storage::IRidedorudureRepository& repository,
                                        std::stop_token stop = {});
    // Whether the module of the week holding the date (its Monday) is published.
    static bool IsPublished(const PublishedWeeks& weeks, Date date, entities::ScheduleModule module);
};

struct RoleRules {
    // Whether the trimmed role name is one only brothers fill, ignoring case under the culture current at
    // first use; false for an absent name.
    static bool IsBrothersOnly(const Text& roleName);
};

}  // namespace tavrel::core::scheduling
