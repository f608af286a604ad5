// People: one row of 48 columns per person, in the stored order (status, instants, actor, e-mail and sharing
// values early), not the declaration order of Person.
//
// The person cascade: the person and every row of other kinds that belongs to the person go in one
// transaction on one connection. Each replicated row is tombstoned under the key its own family stamps it
// with, before the statement that removes it; the person's tombstone comes last. Any failure rolls all of it
// back. Only the fixed table and column names below are spliced into statement texts; the person id is always
// bound.
#include "core/storage/stores/people_store.h"

#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/database.h"
#include "core/storage/stores/groups_and_links_store.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::Person;

const std::string& FindPersonSql() {
    static const std::string sql = PersonColumns().Select() + " WHERE \"Id\" = @Id";
    return sql;
}

// The kinds keyed by their own id, found by one person column each; the table is named like its entity type.
struct SweptKind {
    std::string_view EntityType;
    std::string_view PersonColumn;
};
constexpr std::array<SweptKind, 5> kSweptKinds = {{
    {"UnavailabilityEntry", "PersonId"},
    {"EmergencyContact", "PersonId"},
    {"FieldServiceActivity", "PersonId"},
    {"TerritoryAssignment", "PersonId"},
    {"SwapRequest", "RequestedByPersonId"},
}};

// The kinds keyed by the person and further values: the read yields the key parts that are not the person, in
// key order; the person's part stands first or last.
struct PairKind {
    std::string_view EntityType;
    std::string_view Read;
    std::string_view Delete;
    bool PersonFirst;
};
constexpr std::array<PairKind, 4> kPairKinds = {{
    {"DutyCategoryPermission",
     R"(SELECT "DutyCategory" FROM "DutyCategoryPermission" WHERE "PersonId" = @PersonId)",
     R"(DELETE FROM "DutyCategoryPermission" WHERE "PersonId" = @PersonId)", true},
    {"MenuPermission", R"(SELECT "MenuKey" FROM "MenuPermission" WHERE "PersonId" = @PersonId)",
     R"(DELETE FROM "MenuPermission" WHERE "PersonId" = @PersonId)", true},
    {"PersonDutyTypeAssignment",
     R"(SELECT "DutyTypeId" FROM "PersonDutyTypeAssignment" WHERE "PersonId" = @PersonId)",
     R"(DELETE FROM "PersonDutyTypeAssignment" WHERE "PersonId" = @PersonId)", true},
    {"PublicWitnessingSignup",
     R"(SELECT "ShiftId" FROM "PublicWitnessingSignup" WHERE "PersonId" = @PersonId)",
     R"(DELETE FROM "PublicWitnessingSignup" WHERE "PersonId" = @PersonId)", false},
}};

constexpr std::string_view kReadMeetingTasks =
    R"(SELECT "Date", "DutyTypeId", "Position" FROM "MeetingTaskAssignment" WHERE "PersonId" = @PersonId)";
constexpr std::string_view kDeleteMeetingTasks =
    R"(DELETE FROM "MeetingTaskAssignment" WHERE "PersonId" = @PersonId)";
constexpr std::string_view kDeleteUserActivity = R"(DELETE FROM "UserActivity" WHERE "PersonId" = @PersonId)";
constexpr std::string_view kDeleteGrant =
    R"(DELETE FROM "GlobalPermissionGrant" WHERE "PersonId" = @PersonId)";

// Without tombstones: the rows local to this installation, the companion-app user (a kind with no delete for
// peers to apply), the references that would otherwise name a person who is gone, and the person's row.
constexpr std::array<std::string_view, 9> kUnstampedStatements = {
    R"(UPDATE "AssignmentSlot" SET "AssignedPersonId" = NULL WHERE "AssignedPersonId" = @PersonId)",
    R"(UPDATE "LifeAndMinistryPart" SET "AssigneeId" = NULL WHERE "AssigneeId" = @PersonId)",
    R"(UPDATE "LifeAndMinistryPart" SET "AssistantId" = NULL WHERE "AssistantId" = @PersonId)",
    R"(DELETE FROM "Device" WHERE "PersonId" = @PersonId)",
    R"(DELETE FROM "MobileAppUser" WHERE "PersonId" = @PersonId)",
    R"(UPDATE "EmergencyContact" SET "LinkedPersonId" = NULL WHERE "LinkedPersonId" = @PersonId)",
    R"(UPDATE "SwapRequest" SET "ProposedReplacementPersonId" = NULL WHERE "ProposedReplacementPersonId" = @PersonId)",
    R"(UPDATE "SwapRequest" SET "ResolvedByPersonId" = NULL WHERE "ResolvedByPersonId" = @PersonId)",
    R"(DELETE FROM "Person" WHERE "Id" = @PersonId)",
};

// What the cascade's reads and statements share: its connection, the person id text and the token. The
// transaction lives beside it in DeletePerson.
struct Cascade {
    db::Connection& Connection;
    std::string PersonId;
    std::stop_token Stop;

    // Every row of the query as texts, exactly `cells` per row: NULL gives the empty text, an integer its
    // decimal digits. The reader is drained and released before the caller writes anything.
    std::vector<std::vector<std::string>> ReadRows(std::string_view sql, int cells) {
        std::vector<std::vector<std::string>> rows;
        db::Reader reader = Connection.Query(sql, {{"@PersonId", PersonId}}, Stop);
        if (reader.ColumnCount() < cells)
            throw InvalidOperationError(
                fmt::format("The query yields {} columns, not {}.", reader.ColumnCount(), cells));
        while (reader.Next(Stop)) {
            std::vector<std::string>& row = rows.emplace_back();
            row.reserve(static_cast<std::size_t>(cells));
            for (int i = 0; i < cells; ++i)
                row.push_back(reader.IsNull(i) ? std::string() : reader.GetString(i));
        }
        return rows;
    }

    void ExecPid(std::string_view sql) { Connection.Execute(sql, {{"@PersonId", PersonId}}, Stop); }
};

}  // namespace

const ColumnTable<Person>& PersonColumns() {
    static const ColumnTable<Person> table(
        "Person", {
                      Col<&Person::Id>("Id"),
                      Col<&Person::DisplayName>("DisplayName"),
                      Col<&Person::FullName>("FullName"),
                      Col<&Person::Gender>("Gender"),
                      Col<&Person::RidedorudureRoles>("RidedorudureRoles"),
                      Col<&Person::PhoneNumber>("PhoneNumber"),
                      Col<&Person::Status>("Status"),
                      Col<&Person::CreatedAt>("CreatedAt"),
                      Col<&Person::UpdatedAt>("UpdatedAt"),
                      Col<&Person::UpdatedBy>("UpdatedBy"),
                      Col<&Person::Email>("Email"),
                      Col<&Person::EmailVerifiedAt>("EmailVerifiedAt"),
                      Col<&Person::IsSharedPerson>("IsSharedPerson"),
                      Col<&Person::SharingStatus>("SharingStatus"),
                      Col<&Person::FirstName>("FirstName"),
                      Col<&Person::LastName>("LastName"),
                      Col<&Person::DateOfBirth>("DateOfBirth"),
                      Col<&Person::MobilePhone>("MobilePhone"),
                      Col<&Person::Address>("Address"),
                      Col<&Person::Notes>("Notes"),
                      Col<&Person::IsElderly>("IsElderly"),
                      Col<&Person::IsChild>("IsChild"),
                      Col<&Person::IsDeaf>("IsDeaf"),
                      Col<&Person::IsBlind>("IsBlind"),
                      Col<&Person::IsImprisoned>("IsImprisoned"),
                      Col<&Person::Privilege>("Privilege"),
                      Col<&Person::PioneerStatus>("PioneerStatus"),
                      Col<&Person::BaptismDate>("BaptismDate"),
                      Col<&Person::RidedorudureNotes>("RidedorudureNotes"),
                      Col<&Person::ServiceGroupId>("ServiceGroupId"),
                      Col<&Person::GroupRole>("GroupRole"),
                      Col<&Person::PublicTalkOutlineNumbers>("PublicTalkOutlineNumbers"),
                      Col<&Person::PublicTalkIntervalWeeks>("PublicTalkIntervalWeeks"),
                      Col<&Person::TaskMeetingScope>("TaskMeetingScope"),
                      Col<&Person::ShepherdingVisitDate>("ShepherdingVisitDate"),
                      Col<&Person::EmergencyNotes>("EmergencyNotes"),
                      Col<&Person::CanHostDisasterVictims>("CanHostDisasterVictims"),
                      Col<&Person::EmergencyContactConsent>("EmergencyContactConsent"),
                      Col<&Person::CanHostFieldService>("CanHostFieldService"),
                      Col<&Person::CanSpeakElsewhere>("CanSpeakElsewhere"),
                      Col<&Person::IsRegularPublisher>("IsRegularPublisher"),
                      Col<&Person::IsClmStudent>("IsClmStudent"),
                      Col<&Person::IsRemoved>("IsRemoved"),
                      Col<&Person::RemovedDate>("RemovedDate"),
                      Col<&Person::FamilyStatus>("FamilyStatus"),
                      Col<&Person::CanUseMobileApp>("CanUseMobileApp"),
                      Col<&Person::Latitude>("Latitude"),
                      Col<&Person::Longitude>("Longitude"),
                  });
    return table;
}

std::optional<Person> PeopleStore::FindPerson(const Guid& id, std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadFirst(c, FindPersonSql(), {{"@Id", ToText(id)}}, PersonColumns().Reader(), st);
    });
}

std::vector<Person> PeopleStore::GetAllPeople(std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadRows(c, PersonColumns().Select(), {}, PersonColumns().Reader(), st);
    });
}

std::size_t PeopleStore::CountPeople(std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        const db::Value count = c.Scalar(R"(SELECT count(*) FROM "Person")", {}, st);
        return static_cast<std::size_t>(count.AsInteger());
    });
}

void PeopleStore::WritePerson(db::Connection& connection, const Person& person, std::stop_token st) {
    if (!person.DisplayName) throw ArgumentError("A person cannot be saved without a display name.");
    if (!person.FullName) throw ArgumentError("A person cannot be saved without a full name.");
    PersonColumns().Upsert(connection, person, st);
    StampSaved(connection, person, st);
}

void PeopleStore::SavePerson(const Person& person, std::stop_token st) {
    Write(st, [&](db::Connection& c) { WritePerson(c, person, st); });
}

void PeopleStore::SavePeople(const PersonSaveList& saves, PeopleSaveProgress* progress, std::stop_token st) {
    PeopleSaveProgress local;
    PeopleSaveProgress& p = progress ? *progress : local;
    p.Kept = 0;
    p.Failed.reset();
    // Each group and each person is a save of its own: a group saved just before a refused person stays.
    struct Step {
        std::size_t Save;
        bool IsGroup;
    };
    std::vector<Step> steps;
    steps.reserve(saves.Count);
    for (std::size_t i = 0; i < saves.Count; ++i) {
        if (saves.CreatesGroup(i)) steps.push_back({i, true});
        steps.push_back({i, false});
    }
    auto indexOf = [&](std::size_t step) { return steps[step].Save; };
    // The people of the first `kept` steps: those of the saves before the one whose person step is not kept.
    auto peopleOf = [&](std::size_t kept) { return kept < steps.size() ? indexOf(kept) : saves.Count; };
    std::size_t next = 0;  // the first step not yet run whole
    std::size_t kept = 0;
    try {
        Db().RunSaveList(
            steps.size(),
            [&](std::size_t i) {
                const Step step = steps[i];
                try {
                    const PersonSave& save = saves.Make(step.Save);
                    if (step.IsGroup) {  // as the groups' own save writes it
                        const entities::ServiceGroup& group = *save.NewGroup;
                        Write({}, [&](db::Connection& c) { WriteServiceGroup(Changes(), c, group, {}); });
                    } else {
                        SavePerson(save.Person, {});
                    }
                } catch (...) {
                    if (!p.Failed) p.Failed = indexOf(i);
                    throw;
                }
                next = i + 1;
            },
            [&](std::size_t committed) {
                const std::size_t before = peopleOf(kept);
                kept = committed;
                if (p.Committed && peopleOf(kept) > before) p.Committed(peopleOf(kept));
            },
            st);
    } catch (const OperationCanceledError&) {
        p.Kept = peopleOf(kept);
        // The run stopped before step `next`: its save is the first one not kept.
        if (!p.Failed && next < steps.size()) p.Failed = indexOf(next);
        throw;
    } catch (...) {
        p.Kept = peopleOf(kept);
        throw;
    }
    p.Kept = saves.Count;
}

void PeopleStore::DeletePerson(const Guid& id, std::stop_token st) {
    const std::string pid = ToText(id);
    Write(st, [&](db::Connection& c) {
        Cascade cascade{c, pid, st};
        auto tombstone = [&](std::string_view entityType, const std::string& key) {
            StampDelete(c, entityType, key, Guid(), st);
        };

        for (const SweptKind& kind : kSweptKinds) {
            const std::string table = db::QuoteIdentifier(kind.EntityType);
            const std::string filter =
                fmt::format(" WHERE {} = @PersonId", db::QuoteIdentifier(kind.PersonColumn));
            for (const auto& row : cascade.ReadRows("SELECT \"Id\" FROM " + table + filter, 1))
                tombstone(kind.EntityType, row[0]);
            cascade.ExecPid("DELETE FROM " + table + filter);
        }

        for (const PairKind& kind : kPairKinds) {
            for (const auto& row : cascade.ReadRows(kind.Read, 1))
                tombstone(kind.EntityType, kind.PersonFirst ? pid + '|' + row[0] : row[0] + '|' + pid);
            cascade.ExecPid(kind.Delete);
        }

        for (const auto& row : cascade.ReadRows(kReadMeetingTasks, 3))
            tombstone("MeetingTaskAssignment", row[0] + '|' + row[1] + '|' + row[2]);
        cascade.ExecPid(kDeleteMeetingTasks);

        tombstone("UserActivity", pid);
        cascade.ExecPid(kDeleteUserActivity);
        tombstone("GlobalPermissionGrant", pid);
        cascade.ExecPid(kDeleteGrant);

        for (std::string_view sql : kUnstampedStatements) cascade.ExecPid(sql);

        tombstone("Person", pid);
    });
}

}  // namespace tavrel::core::storage
