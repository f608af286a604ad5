#pragma once
// Who could fill one roster slot, best first: active people whom the duty's rule admits and who hold no other
// slot in the event's Monday-to-Sunday week among the stored events of a window; those without reported
// unavailability for the date first, then whoever served the duty longest ago (or never).
#include <span>
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/people.h"
#include "core/entities/rosters.h"
#include "core/storage/repository.h"

namespace tavrel::core::scheduling {

// One candidate as ranked; the person is held by identity.
struct CandidateProfile {
    const entities::Person* Person = nullptr;
    Optional<Date> LastServedOnThisDuty;
    bool ReportedUnavailable = false;
    friend bool operator==(const CandidateProfile&, const CandidateProfile&) = default;
};

// Weeks run from Monday to Sunday.
struct DoubleBookingCheck {
    static Date StartOfWeek(Date date) { return MondayOf(date); }
    static bool AreInTheSameWeek(Date a, Date b) { return StartOfWeek(a) == StartOfWeek(b); }
    static bool WouldDoubleBook(Date date, std::span<const Date> others);
};

struct AssignmentSuggestionEngine {
    // Stable: available before unavailable, then by last-served date ascending (never served first).
    static std::vector<entities::Person> RankCandidates(std::span<const CandidateProfile> profiles);
};

class AssignmentSuggestionService {
public:
    explicit AssignmentSuggestionService(storage::IRidedorudureRepository& repository)
        : repository_(repository) {}

    // ArgumentError when the event holds no such slot (nothing read); InvalidOperationError when its duty
    // type is not stored. Only the stored events from firstDay to lastDay count as assignments.
    std::vector<entities::Person> SuggestCandidates(const entities::ScheduleEvent& event, const Guid& slotId,
                                                    Date firstDay, Date lastDay, std::stop_token stop = {});
    // Whether one of the person's unavailability periods covers the date (both ends included).
    bool IsReportedUnavailable(const Guid& personId, Date date, std::stop_token stop = {});

    struct HistorySummary {
        std::vector<Date> Dates;    // one per other slot the person holds, in event and slot order
        Optional<Date> LastServed;  // the latest of them on the given duty
    };
    // The person's slots among the events, the slot being filled left out.
    static HistorySummary SummarizeAssignmentHistory(std::span<const entities::ScheduleEvent> events,
                                                     const Guid& personId, const Guid& slotId,
                                                     const Guid& dutyTypeId);

private:
    storage::IRidedorudureRepository& repository_;
};

}  // namespace tavrel::core::scheduling
