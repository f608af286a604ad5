#pragma once
// Helpers for the people family's tests: people to save, and what the database holds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/common/reflect.h"
#include "core/entities/people.h"
#include "core/storage/repository.h"
#include "core/storage/schema/schema.h"

namespace tavrel::core::storage::test {

// Every member set, none to its zero value.
inline entities::Person FullPerson() {
    using namespace entities;
    Person p;
    p.Id = Guid::NewGuid();
    p.DisplayName = "Zoë";
    p.FullName = "Zoë Müller";
    p.Gender = Gender::Female;
    p.RidedorudureRoles = {RidedorudureRole::RegularPioneer, RidedorudureRole::Elder, RidedorudureRole::RegularPioneer};
    p.LastName = "Müller";
    p.FirstName = "Zoë";
    p.DateOfBirth = Date(1980, 2, 29);
    p.PhoneNumber = "";  // empty, not absent
    p.MobilePhone = "+49 171 1";
    p.Address = "Weg 1, 10115 Berlin";
    p.Latitude = 52.520008;
    p.Longitude = -13.404954;
    p.Notes = "line 1\nline 2";
    p.IsElderly = p.IsChild = p.IsDeaf = p.IsBlind = p.IsImprisoned = true;
    p.Privilege = RidedorudurePrivilege::Elder;
    p.PioneerStatus = static_cast<PioneerStatus>(77);  // a code no member names survives
    p.BaptismDate = Date(1999, 12, 31);
    p.IsRegularPublisher = p.IsClmStudent = p.IsRemoved = true;
    p.RemovedDate = Date(2024, 1, 2);
    p.FamilyStatus = static_cast<FamilyStatus>(3);
    p.ShepherdingVisitDate = Date(2023, 6, 7);
    p.RidedorudureNotes = "notes";
    p.ServiceGroupId = Guid::NewGuid();
    p.GroupRole = GroupRole::GroupAssistant;
    p.PublicTalkOutlineNumbers = "1,17,42";
    p.PublicTalkIntervalWeeks = 0;  // zero, not absent
    p.CanSpeakElsewhere = true;
    p.TaskMeetingScope = static_cast<MeetingScope>(2);
    p.EmergencyNotes = "ask neighbour";
    p.CanHostDisasterVictims = p.CanHostFieldService = p.EmergencyContactConsent = true;
    p.Status = PersonStatus::Idle;
    p.CreatedAt = Instant(Date(2020, 3, 4), TimeOfDay(5, 6, 7, 1234567), 120);
    p.UpdatedAt = Instant(Date(2024, 5, 6), TimeOfDay(7, 8, 9, 1), -330);
    p.UpdatedBy = Guid::NewGuid();
    p.Email = "zoe@example.org";
    p.EmailVerifiedAt = Instant(Date(2024, 5, 7), TimeOfDay(0, 0), 0);
    p.IsSharedPerson = p.CanUseMobileApp = true;
    p.SharingStatus = static_cast<SharingStatus>(2);
    return p;
}

// Only what a save needs: an id, the two names and the instants; every optional member absent.
inline entities::Person BarePerson(const char* name) {
    entities::Person p;
    p.Id = Guid::NewGuid();
    p.DisplayName = name;
    p.FullName = name;
    return p;
}

inline void ExpectSamePerson(const entities::Person& a, const entities::Person& b) {
    ForEachField<entities::Person>(
        [&](std::string_view name, auto member) { EXPECT_TRUE(a.*member == b.*member) << "member " << name; });
}

inline std::int64_t Count(SqliteRidedorudureRepository& repo, std::string_view sql) {
    auto c = repo.Open();
    return c->Scalar(sql).AsInteger();
}

// The tombstones in the order they were written, as "type key".
inline std::vector<std::string> Tombstones(SqliteRidedorudureRepository& repo) {
    std::vector<std::string> out;
    auto c = repo.Open();
    auto r = c->Query(R"(SELECT "EntityType" || ' ' || "EntityId" FROM "sync_tombstone" ORDER BY "HlcTimestamp")");
    while (r.Next()) out.push_back(r.GetString(0));
    return out;
}

// Every row of every table, as text, in a fixed order: equal snapshots mean an unchanged database.
inline std::string Snapshot(SqliteRidedorudureRepository& repo) {
    std::string out;
    auto c = repo.Open();
    for (const TableDef& t : SchemaTables()) {
        out += std::string(t.Name) + ":\n";
        auto r = c->Query("SELECT * FROM " + db::QuoteIdentifier(t.Name) + " ORDER BY 1, 2");
        while (r.Next()) {
            for (int i = 0; i < r.ColumnCount(); ++i) out += (r.IsNull(i) ? "<null>" : r.GetString(i)) + "|";
            out += "\n";
        }
    }
    return out;
}

}  // namespace tavrel::core::storage::test
