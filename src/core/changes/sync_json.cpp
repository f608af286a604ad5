/*
 * Turns a saved entity into its payload bytes and tells, by class name, which members a payload
 * has to name. The name lookup is itself part of the shared options, so SerializeObject and the
 * header's templates all pass the same rules to the JSON code.
 */
#include "core/changes/sync_json.h"

#include <array>
#include <utility>

namespace tavrel::core::changes {
namespace {

using Names = std::span<const std::string_view>;

constexpr std::string_view kServiceGroup[] = {"Id", "Name", "CreatedAt", "UpdatedAt"};
constexpr std::string_view kPerson[] = {"Id", "DisplayName", "FullName", "Gender", "CreatedAt", "UpdatedAt", "UpdatedBy"};
constexpr std::string_view kRidedorudureEvent[] = {"Id", "Name", "StartDate", "UpdatedAt", "UpdatedBy"};
constexpr std::string_view kRidedorudureProfile[] = {"Id", "Code", "UpdatedAt", "UpdatedBy"};
constexpr std::string_view kFieldServiceAssignment[] = {"Date", "StartTime", "UpdatedAt", "UpdatedBy"};
constexpr std::string_view kFieldServiceMeetingTime[] = {"Id", "DayOfWeek", "StartTime", "UpdatedAt", "UpdatedBy"};
constexpr std::string_view kPersonDutyTypeAssignment[] = {"PersonId", "DutyTypeId"};
constexpr std::string_view kUnavailabilityEntry[] = {"Id", "PersonId", "DateRangeStart", "DateRangeEnd"};

// The spans point into the constexpr arrays above, which have static storage, so a span handed out
// from here stays valid for the whole run.
constexpr std::pair<std::string_view, Names> kRequired[] = {
    {"ServiceGroup", kServiceGroup},
    {"Person", kPerson},
    {"RidedorudureEvent", kRidedorudureEvent},
    {"RidedorudureProfile", kRidedorudureProfile},
    {"FieldServiceAssignment", kFieldServiceAssignment},
    {"FieldServiceMeetingTime", kFieldServiceMeetingTime},
    {"PersonDutyTypeAssignment", kPersonDutyTypeAssignment},
    {"UnavailabilityEntry", kUnavailabilityEntry},
};

}  // namespace

std::span<const std::string_view> PayloadRequiredMembers(std::string_view className) {
    // Names match exactly, case included; a class without a row falls through to the empty span.
    for (const auto& [name, members] : kRequired)
        if (name == className) return members;
    return {};
}

const json::Options& SyncJson::Options() {
    // Built once, on first use, and initialised thread-safely; callers may keep the reference.
    static const json::Options options{json::MemberNames::AsDeclared, &PayloadRequiredMembers, json::kDefaultMaxDepth};
    return options;
}

std::vector<std::uint8_t> SyncJson::SerializeObject(const EntityRef& entity) {
    // Has to come first: Write on an empty reference would call a null function pointer.
    if (!entity.HasValue()) throw ArgumentError("A payload needs an entity.");
    std::vector<std::uint8_t> out;
    json::Writer w(out, Options().MaxDepth);
    entity.Write(w, Options());
    return out;
}

}  // namespace tavrel::core::changes
