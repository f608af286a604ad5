/*
 * Decides whether a field-service meeting is open to all, derives ids and keys from person, date
 * or month, and detects empty reports. No state is kept between calls.
 */
#include "core/entities/field_service.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/common/key_text.h"
#include "core/common/text_forms.h"
#include "core/common/deterministic_guid.h"

namespace tavrel::core::entities {

bool FieldServiceMeetingTime::AdmitsEveryone(bool combined, const std::vector<ServiceGroup>& allGroups) const {
    if (combined || GroupIds.empty()) return true;
    // A single unlisted group makes this false: with A and B listed out of A, B and C, it fails at
    // C. An empty allGroups passes, and listed ids that match no group are ignored.
    return std::all_of(allGroups.begin(), allGroups.end(), [&](const ServiceGroup& g) {
        return std::find(GroupIds.begin(), GroupIds.end(), g.Id) != GroupIds.end();
    });
}

std::string FieldServiceAssignment::KeyText(tavrel::Date date, TimeOfDay startTime) { return JoinKey(date, startTime); }

Guid FieldServiceActivity::MakeId(const Guid& personId, tavrel::Date date) {
    return DeterministicGuid::Create(std::string(kFieldServiceActivityIdPrefix) + JoinKey(personId, date));
}

Guid FieldServiceReport::MakeId(const Guid& personId, std::int32_t year, std::int32_t month) {
    // Year in at least four digits, month in two: "2026", "03".
    return DeterministicGuid::Create(std::string(kFieldServiceReportIdPrefix) +
                                              JoinKey(personId, fmt::format("{:04d}", year), fmt::format("{:02d}", month)));
}

bool FieldServiceReport::IsEmpty() const {
    // An absent count and 0 are alike, but a negative one counts as reported content.
    auto zero = [](const Optional<std::int32_t>& n) { return !n || *n == 0; };
    return !Participated && !AuxiliaryPioneer && !ReportedLate && zero(BibleStudies) && zero(Hours) &&
           zero(CreditHours) && IsBlank(Note);
}

}  // namespace tavrel::core::entities
