/*
 * Builds ids, people and reports with just the fields the statistics tests need. The three helpers
 * build on one another: a number gives an id, the id goes into a publisher, and a report takes its
 * person id from that publisher. Nothing is stored anywhere, so tests change the returned values
 * freely before use.
 */
#pragma once
// Small people and reports for the field-service statistics tests.
#include <cstdint>
#include <string>
#include <vector>

#include "core/entities/field_service.h"
#include "core/entities/people.h"

namespace tavrel::core::reporting::testing {

inline Guid IdOf(int n) {
    std::array<std::uint8_t, 16> bytes{};
    // Only the low eight bits of n are kept, so numbers from 0 to 255 give distinct ids and 256
    // would repeat the id of 0.
    bytes[15] = static_cast<std::uint8_t>(n);
    bytes[0] = 0x5a;
    return Guid::FromBytes(bytes);
}

inline entities::Person Publisher(int n, std::string name = "P",
                                  entities::PioneerStatus pioneer = entities::PioneerStatus::None) {
    entities::Person p;
    p.Id = IdOf(n);
    p.DisplayName = std::move(name);
    p.Privilege = entities::RidedorudurePrivilege::Publisher;
    p.PioneerStatus = pioneer;
    return p;
}

inline entities::FieldServiceReport Report(const entities::Person& p, std::int32_t year, std::int32_t month,
                                           bool participated = true,
                                           Optional<std::int32_t> hours = std::nullopt,
                                           Optional<std::int32_t> studies = std::nullopt,
                                           bool auxiliary = false,
                                           Optional<std::int32_t> credit = std::nullopt) {
    entities::FieldServiceReport r;
    // The id is made from person, year and month and not from the figures, so it does not tell
    // apart two reports of one person for one month.
    r.Id = entities::FieldServiceReport::MakeId(p.Id, year, month);
    r.PersonId = p.Id;
    r.Year = year;
    r.Month = month;
    r.Participated = participated;
    r.Hours = hours;
    r.BibleStudies = studies;
    r.AuxiliaryPioneer = auxiliary;
    r.CreditHours = credit;
    return r;
}

}  // namespace tavrel::core::reporting::testing
