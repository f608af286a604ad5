// What belongs to people besides the person row: duty links, field-service groups, unavailability and speakers'
// engagements elsewhere. Each save is one upsert and its stamp, each delete one statement and its tombstone (also
// when nothing was stored); none runs in a transaction and none touches another table.
#include "core/common/errors.h"
#include "core/storage/people_rows.h"
#include "core/storage/repository.h"
#include "core/storage/row_reader.h"
#include "core/storage/row_writer.h"
#include "core/storage/value_text.h"
#include "core/sync/change_keys.h"

namespace tavrel::core::storage {
namespace {

using entities::PersonDutyTypeAssignment;
using entities::ServiceGroup;
using entities::SpeakerAwayEngagement;
using entities::UnavailabilityEntry;

// The mappers below read columns by position, so each SELECT's column order is tied to its
// mapper's indexes and the two must change together. None of these statements has an ORDER BY:
// callers that need an order must sort the rows themselves.
constexpr std::string_view kSelectDutyLinks = R"(SELECT "PersonId", "DutyTypeId" FROM "PersonDutyTypeAssignment")";
constexpr std::string_view kSelectDutyLinksOfPerson =
    R"(SELECT "PersonId", "DutyTypeId" FROM "PersonDutyTypeAssignment" WHERE "PersonId" = @PersonId)";
constexpr std::string_view kSelectGroups = R"(SELECT "Id", "Name", "CreatedAt", "UpdatedAt" FROM "ServiceGroup")";
constexpr std::string_view kSelectUnavailability =
    R"(SELECT "Id", "PersonId", "DateRangeStart", "DateRangeEnd", "Reason" FROM "UnavailabilityEntry")";
// Lists the same five columns in the same order as the statement above, since both feed
// MapUnavailabilityEntry.
constexpr std::string_view kSelectUnavailabilityOfPerson =
    R"(SELECT "Id", "PersonId", "DateRangeStart", "DateRangeEnd", "Reason" FROM "UnavailabilityEntry" )"
    R"(WHERE "PersonId" = @PersonId)";
constexpr std::string_view kSelectSpeakersAway =
    R"(SELECT "Id", "PersonId", "WeekendDate", "ExternalRidedorudureId", "TalkNumber", "Note", "UpdatedAt", )"
    R"("UpdatedBy" FROM "SpeakerAwayEngagement")";

PersonDutyTypeAssignment MapDutyLink(const db::Reader& r) {
    PersonDutyTypeAssignment a;
    a.PersonId = ReadGuid(r, 0);
    a.DutyTypeId = ReadGuid(r, 1);
    return a;
}

ServiceGroup MapServiceGroup(const db::Reader& r) {
    ServiceGroup g;
    g.Id = ReadGuid(r, 0);
    // Read as a plain string although the entity's Name can be absent: WriteServiceGroup refuses
    // to store a group without one.
    g.Name = r.GetString(1);
    g.CreatedAt = ReadDateTimeOffset(r, 2);
    g.UpdatedAt = ReadDateTimeOffset(r, 3);
    return g;
}

SpeakerAwayEngagement MapSpeakerAway(const db::Reader& r) {
    SpeakerAwayEngagement e;
    e.Id = ReadGuid(r, 0);
    e.PersonId = ReadGuid(r, 1);
    e.WeekendDate = ReadDateOnly(r, 2);
    // Columns 3 to 5 may hold NULL and need the nullable readers; the save passes the same three
    // through ToDbValue.
    e.ExternalRidedorudureId = ReadNullableGuid(r, 3);
    e.TalkNumber = ReadNullableInt(r, 4);
    e.Note = ReadNullableString(r, 5);
    e.UpdatedAt = ReadDateTimeOffset(r, 6);
    e.UpdatedBy = ReadGuid(r, 7);
    return e;
}

}  // namespace

// A member of the repository, unlike the file-local mappers above, so a change to its signature
// has to be made in the class declaration too.
UnavailabilityEntry SqliteRidedorudureRepository::MapUnavailabilityEntry(const db::Reader& r) {
    UnavailabilityEntry e;
    e.Id = ReadGuid(r, 0);
    e.PersonId = ReadGuid(r, 1);
    e.DateRangeStart = ReadDateOnly(r, 2);
    e.DateRangeEnd = ReadDateOnly(r, 3);
    e.Reason = ReadNullableString(r, 4);
    return e;
}

// ---- Duty links ----

std::vector<PersonDutyTypeAssignment> SqliteRidedorudureRepository::GetAllPersonDutyTypeAssignments(
    std::stop_token st) {
    // The connection lives in c until the result has been built and is given up on return, so the
    // caller is left with rows and no open connection.
    auto c = Open(st);
    return ReadRows(*c, kSelectDutyLinks, {}, MapDutyLink, st);
}

std::vector<PersonDutyTypeAssignment> SqliteRidedorudureRepository::GetDutyTypeAssignmentsForPerson(
    const Guid& personId, std::stop_token st) {
    auto c = Open(st);
    // The id is bound as ToText's text, the form the save stores, so that the comparison can
    // match. The parameter's name must equal the placeholder in the SQL.
    return ReadRows(*c, kSelectDutyLinksOfPerson, {{"@PersonId", ToText(personId)}}, MapDutyLink, st);
}

void SqliteRidedorudureRepository::SavePersonDutyTypeAssignment(const PersonDutyTypeAssignment& link,
                                                                std::stop_token st) {
    // The two ids are all that a link stores, so saving an existing pair again has no other value
    // to change.
    SaveStamped("PersonDutyTypeAssignment",
                {{"@PersonId", ToText(link.PersonId)}, {"@DutyTypeId", ToText(link.DutyTypeId)}}, link, st);
}

void SqliteRidedorudureRepository::DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                                                  std::stop_token st) {
    // The person's id goes first and the duty type's second. The tombstone has to carry the same
    // key as the stamps of the link's saves, or the delete could not be matched to them.
    DeleteStamped("PersonDutyTypeAssignment",
                  {{"@PersonId", ToText(personId)}, {"@DutyTypeId", ToText(dutyTypeId)}},
                  sync::MakeKey(personId, dutyTypeId), st);
}

// ---- Field-service groups ----

std::vector<ServiceGroup> SqliteRidedorudureRepository::GetAllServiceGroups(std::stop_token st) {
    auto c = Open(st);
    return ReadRows(*c, kSelectGroups, {}, MapServiceGroup, st);
}

// Works on the caller's connection and opens none itself, so a caller that already holds one can
// make a group's save part of its own work. It starts no transaction around the two steps; whether
// row and stamp stand or fall together is decided by the transaction the caller has open.
void detail::WriteServiceGroup(SqliteRidedorudureRepository& repository, db::Connection& connection,
                               const ServiceGroup& group, std::stop_token st) {
    // Checked before the first write, so a refused group leaves neither row nor stamp. Only a
    // missing name is refused; one that is present but empty passes.
    if (!group.Name) throw InvalidOperationError("A field-service group cannot be saved without a name.");
    // CreatedAt is written on every save, not just the first. A caller that changes a stored group
    // must carry the original value over, or the creation time is replaced.
    UpsertRow(connection, "ServiceGroup",
              {{"@Id", ToText(group.Id)},
               {"@Name", *group.Name},
               {"@CreatedAt", ToText(group.CreatedAt)},
               {"@UpdatedAt", ToText(group.UpdatedAt)}},
              st);
    // Comes after the upsert, so a row that failed to save is not stamped. The group has no column
    // for who changed it, and the actor is therefore the empty Guid.
    repository.Changes().StampUpsert(connection, "ServiceGroup", sync::ChangeKeyOf(group), Guid(), st, group);
}

void SqliteRidedorudureRepository::SaveServiceGroup(const ServiceGroup& group, std::stop_token st) {
    // The connection is opened before the name is checked, so even a group that will be refused
    // first waits for one.
    auto c = Open(st);
    detail::WriteServiceGroup(*this, *c, group, st);
}

void SqliteRidedorudureRepository::DeleteServiceGroup(const Guid& id, std::stop_token st) {
    // A group is keyed by its own id alone, as are unavailability entries and engagements; only a
    // duty link needs two ids for its match and its key.
    DeleteStamped("ServiceGroup", {{"@Id", ToText(id)}}, sync::MakeKey(id), st);
}

// ---- Unavailability ----

std::vector<UnavailabilityEntry> SqliteRidedorudureRepository::GetAllUnavailability(std::stop_token st) {
    auto c = Open(st);
    return ReadRows(*c, kSelectUnavailability, {}, MapUnavailabilityEntry, st);
}

std::vector<UnavailabilityEntry> SqliteRidedorudureRepository::GetUnavailabilityForPerson(const Guid& personId,
                                                                                        std::stop_token st) {
    auto c = Open(st);
    // The SQL filters by person and not by date, so ranges that are long past come back as well.
    return ReadRows(*c, kSelectUnavailabilityOfPerson, {{"@PersonId", ToText(personId)}}, MapUnavailabilityEntry,
                    st);
}

void SqliteRidedorudureRepository::SaveUnavailabilityEntry(const UnavailabilityEntry& entry, std::stop_token st) {
    // Reason is the only value here that may be missing; ToDbValue takes it in that state, and the
    // mapper reads it back with ReadNullableString.
    SaveStamped("UnavailabilityEntry",
                {{"@Id", ToText(entry.Id)},
                 {"@PersonId", ToText(entry.PersonId)},
                 {"@DateRangeStart", ToText(entry.DateRangeStart)},
                 {"@DateRangeEnd", ToText(entry.DateRangeEnd)},
                 {"@Reason", ToDbValue(entry.Reason)}},
                entry, st);
}

void SqliteRidedorudureRepository::DeleteUnavailabilityEntry(const Guid& id, std::stop_token st) {
    DeleteStamped("UnavailabilityEntry", {{"@Id", ToText(id)}}, sync::MakeKey(id), st);
}

// ---- Speakers' engagements elsewhere ----

std::vector<SpeakerAwayEngagement> SqliteRidedorudureRepository::GetAllSpeakerAwayEngagements(std::stop_token st) {
    auto c = Open(st);
    return ReadRows(*c, kSelectSpeakersAway, {}, MapSpeakerAway, st);
}

void SqliteRidedorudureRepository::SaveSpeakerAwayEngagement(const SpeakerAwayEngagement& engagement,
                                                             std::stop_token st) {
    // ExternalRidedorudureId, TalkNumber and Note may be missing. The external id takes two steps,
    // ToText and then ToDbValue, because it must become text like the other ids and still be able
    // to stay absent. UpdatedAt and UpdatedBy are stored as the entity holds them, so the caller
    // sets both before saving.
    SaveStamped("SpeakerAwayEngagement",
                {{"@Id", ToText(engagement.Id)},
                 {"@PersonId", ToText(engagement.PersonId)},
                 {"@WeekendDate", ToText(engagement.WeekendDate)},
                 {"@ExternalRidedorudureId", ToDbValue(ToText(engagement.ExternalRidedorudureId))},
                 {"@TalkNumber", ToDbValue(engagement.TalkNumber)},
                 {"@Note", ToDbValue(engagement.Note)},
                 {"@UpdatedAt", ToText(engagement.UpdatedAt)},
                 {"@UpdatedBy", ToText(engagement.UpdatedBy)}},
                engagement, st);
}

void SqliteRidedorudureRepository::DeleteSpeakerAwayEngagement(const Guid& id, std::stop_token st) {
    // The id is used in two forms, as text to find the row and through MakeKey to name the
    // tombstone; both must come from the same id.
    DeleteStamped("SpeakerAwayEngagement", {{"@Id", ToText(id)}}, sync::MakeKey(id), st);
}

}  // namespace tavrel::core::storage
