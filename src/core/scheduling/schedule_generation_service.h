#pragma once
// Fills duty rosters ahead of time: for every active meeting schedule, one event on each meeting day from the
// start date up to the schedule's horizon (both ends included) where none of that kind is stored yet, with
// one unpublished slot per active template whose cadence applies. Stored events are never changed.
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/rosters.h"
#include "core/storage/repository.h"

namespace tavrel::core::scheduling {

class ScheduleGenerationService {
public:
    explicit ScheduleGenerationService(storage::IRidedorudureRepository& repository) : repository_(repository) {}

    // The events created and stored, per active schedule in store order, each by ascending date. Every event
    // carries `now` and `userId` as UpdatedAt and UpdatedBy. ArgumentError when a horizon reaches past
    // 9999-12-31; NotSupportedError for a template of an unknown cadence kind (earlier events stay stored).
    std::vector<entities::ScheduleEvent> Generate(Date startDate, const Guid& userId, const Instant& now,
                                                  std::stop_token stop = {});

    // A new event with one new unpublished slot per template (in list order) whose cadence matches the date;
    // the templates are taken as given, active or not.
    static entities::ScheduleEvent BuildEvent(Date date, entities::EventType eventType,
                                              const std::vector<entities::SlotTemplate>& templates,
                                              const Guid& userId, const Instant& now);
    // The date itself when it falls on the weekday, else the next date that does.
    static Date FirstOccurrenceOnOrAfter(Date date, DayOfWeek dayOfWeek);

private:
    storage::IRidedorudureRepository& repository_;
};

}  // namespace tavrel::core::scheduling
