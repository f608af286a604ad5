#pragma once
// Who counts as a publisher, the category of a monthly report and the sorted roster.
#include <cstdint>
#include <span>
#include <vector>

#include "core/common/types.h"
#include "core/entities/people.h"

namespace tavrel::core::reporting {

// The category in which a person's monthly report is totalled.
enum class PublisherCategory : std::int32_t {
    Publisher = 0,
    AuxiliaryPioneer = 1,
    RegularPioneer = 2,
    SpecialPioneer = 3
};

// Severity of an overdue-report warning.
enum class WarningLevel : std::int32_t { Low = 0, Medium = 1, High = 2 };

// Who is a publisher, a person's category and the filtered, sorted roster.
namespace FieldServiceRoster {

bool IsPublisher(const entities::Person& person);
// The stored status, or regular pioneer for a person holding that role without one.
entities::PioneerStatus EffectivePioneerStatus(const entities::Person& person);
// Whether the person reports hours this month.
bool HoursEnabled(const entities::Person& person, bool auxiliaryThisMonth);
// A standing pioneer status wins over the month's auxiliary flag.
PublisherCategory Category(const entities::Person& person, bool auxiliaryThisMonth);
// Publishers not removed (idle ones only with includeInactive), of the group and person when given, by last
// then first name in the current culture ignoring case; stable.
std::vector<entities::Person> Roster(std::span<const entities::Person> people, bool includeInactive,
                                     const Optional<Guid>& groupId = std::nullopt,
                                     const Optional<Guid>& personId = std::nullopt);

}  // namespace FieldServiceRoster

}  // namespace tavrel::core::reporting
