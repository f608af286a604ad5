// People: one row of 48 columns per person. The row order is the storage order (status, instants, actor, e-mail
// and sharing values early), not the declaration order of Person; readers go by these ordinals only.
#include <array>
#include <string>
#include <string_view>

#include "core/common/errors.h"
#include "core/storage/enum_list.h"
#include "core/storage/people_rows.h"
#include "core/storage/repository.h"
#include "core/storage/row_reader.h"
#include "core/storage/row_writer.h"
#include "core/storage/value_text.h"
#include "core/sync/change_keys.h"

namespace tavrel::core::storage {
namespace {

using entities::Person;

// The position of a name here is the ordinal MapPerson reads it by: "Id" is 0, "Email" is 10,
// "Longitude" is 47. Moving, adding or removing a name means renumbering the reads there. With the
// size fixed at 48, one name too many does not compile, but one too few does and leaves an empty
// name at the end.
constexpr std::array<std::string_view, 48> kPersonColumns = {
    "Id",                       "DisplayName",          "FullName",
    "Gender",                   "RidedorudureRoles",    "PhoneNumber",
    "Status",                   "CreatedAt",            "UpdatedAt",
    "UpdatedBy",                "Email",                "EmailVerifiedAt",
    "IsSharedPerson",           "SharingStatus",        "FirstName",
    "LastName",                 "DateOfBirth",          "MobilePhone",
    "Address",                  "Notes",                "IsElderly",
    "IsChild",                  "IsDeaf",               "IsBlind",
    "IsImprisoned",             "Privilege",            "PioneerStatus",
    "BaptismDate",              "RidedorudureNotes",    "ServiceGroupId",
    "GroupRole",                "PublicTalkOutlineNumbers", "PublicTalkIntervalWeeks",
    "TaskMeetingScope",         "ShepherdingVisitDate", "EmergencyNotes",
    "CanHostDisasterVictims",   "EmergencyContactConsent", "CanHostFieldService",
    "CanSpeakElsewhere",        "IsRegularPublisher",   "IsClmStudent",
    "IsRemoved",                "RemovedDate",          "FamilyStatus",
    "CanUseMobileApp",          "Latitude",             "Longitude",
};

// The text is built on the first call and kept; initialisation of a local static is thread-safe,
// so concurrent first calls are fine. Building it from kPersonColumns keeps the selected order and
// the ordinals tied to one list.
const std::string& SelectPeople() {
    static const std::string sql = [] {
        std::string s = "SELECT ";
        // The separator is empty for i = 0 and ", " from i = 1 on, so no comma follows SELECT or
        // precedes FROM.
        for (std::size_t i = 0; i < kPersonColumns.size(); ++i)
            s += (i ? ", " : "") + db::QuoteIdentifier(kPersonColumns[i]);
        return s + " FROM \"Person\"";
    }();
    return sql;
}

// Appends to the same column list, so MapPerson serves this query and the full read alike.
const std::string& FindPersonSql() {
    static const std::string sql = SelectPeople() + " WHERE \"Id\" = @Id";
    return sql;
}

// Turns a person into named values for the upsert. Both checks run before any value is built, and
// WritePerson calls this before it touches the connection, so a refused person leaves no trace.
db::Params PersonParams(const Person& p) {
    // Only an absent name is refused; an empty string passes. The check also guards the
    // dereference of the optional below.
    if (!p.DisplayName) throw ArgumentError("A person cannot be saved without a display name.");
    if (!p.FullName) throw ArgumentError("A person cannot be saved without a full name.");
    // Each name is "@" plus its column name, and UpsertRow gets no other column list from here, so
    // a new column needs an entry here as well as in kPersonColumns. EmailVerifiedAt and
    // ServiceGroupId may be absent and need two steps: first to text, then to a database value.
    return {
        {"@Id", ToText(p.Id)},
        {"@DisplayName", *p.DisplayName},
        {"@FullName", *p.FullName},
        {"@Gender", p.Gender},
        {"@RidedorudureRoles", EncodeEnumList(p.RidedorudureRoles)},
        {"@PhoneNumber", ToDbValue(p.PhoneNumber)},
        {"@Status", p.Status},
        {"@CreatedAt", ToText(p.CreatedAt)},
        {"@UpdatedAt", ToText(p.UpdatedAt)},
        {"@UpdatedBy", ToText(p.UpdatedBy)},
        {"@Email", ToDbValue(p.Email)},
        {"@EmailVerifiedAt", ToDbValue(ToText(p.EmailVerifiedAt))},
        {"@IsSharedPerson", p.IsSharedPerson},
        {"@SharingStatus", p.SharingStatus},
        {"@FirstName", ToDbValue(p.FirstName)},
        {"@LastName", ToDbValue(p.LastName)},
        {"@DateOfBirth", ToDbValue(p.DateOfBirth)},
        {"@MobilePhone", ToDbValue(p.MobilePhone)},
        {"@Address", ToDbValue(p.Address)},
        {"@Notes", ToDbValue(p.Notes)},
        {"@IsElderly", p.IsElderly},
        {"@IsChild", p.IsChild},
        {"@IsDeaf", p.IsDeaf},
        {"@IsBlind", p.IsBlind},
        {"@IsImprisoned", p.IsImprisoned},
        {"@Privilege", p.Privilege},
        {"@PioneerStatus", p.PioneerStatus},
        {"@BaptismDate", ToDbValue(p.BaptismDate)},
        {"@RidedorudureNotes", ToDbValue(p.RidedorudureNotes)},
        {"@ServiceGroupId", ToDbValue(ToText(p.ServiceGroupId))},
        {"@GroupRole", p.GroupRole},
        {"@PublicTalkOutlineNumbers", ToDbValue(p.PublicTalkOutlineNumbers)},
        {"@PublicTalkIntervalWeeks", ToDbValue(p.PublicTalkIntervalWeeks)},
        {"@TaskMeetingScope", p.TaskMeetingScope},
        {"@ShepherdingVisitDate", ToDbValue(p.ShepherdingVisitDate)},
        {"@EmergencyNotes", ToDbValue(p.EmergencyNotes)},
        {"@CanHostDisasterVictims", p.CanHostDisasterVictims},
        {"@EmergencyContactConsent", p.EmergencyContactConsent},
        {"@CanHostFieldService", p.CanHostFieldService},
        {"@CanSpeakElsewhere", p.CanSpeakElsewhere},
        {"@IsRegularPublisher", p.IsRegularPublisher},
        {"@IsClmStudent", p.IsClmStudent},
        {"@IsRemoved", p.IsRemoved},
        {"@RemovedDate", ToDbValue(p.RemovedDate)},
        {"@FamilyStatus", p.FamilyStatus},
        {"@CanUseMobileApp", p.CanUseMobileApp},
        {"@Latitude", ToDbValue(p.Latitude)},
        {"@Longitude", ToDbValue(p.Longitude)},
    };
}

}  // namespace

// Reads by ordinal only, so it fits just those queries that begin with SelectPeople; a query with
// another column order would fill the wrong fields without a compile error.
Person SqliteRidedorudureRepository::MapPerson(const db::Reader& r) {
    Person p;
    p.Id = ReadGuid(r, 0);
    // The two names are read with the plain getter, not the nullable one, because PersonParams
    // never lets a person through without them.
    p.DisplayName = r.GetString(1);
    p.FullName = r.GetString(2);
    p.Gender = ReadCode<entities::Gender>(r, 3);
    // The role list lives in one text column; this must stay the inverse of the EncodeEnumList
    // call in PersonParams.
    p.RidedorudureRoles = DecodeEnumList<entities::RidedorudureRole>(r.GetString(4));
    p.PhoneNumber = ReadNullableString(r, 5);
    p.Status = ReadCode<entities::PersonStatus>(r, 6);
    p.CreatedAt = ReadDateTimeOffset(r, 7);
    p.UpdatedAt = ReadDateTimeOffset(r, 8);
    p.UpdatedBy = ReadGuid(r, 9);
    p.Email = ReadNullableString(r, 10);
    p.EmailVerifiedAt = ReadNullableDateTimeOffset(r, 11);
    p.IsSharedPerson = ReadFlag(r, 12);
    p.SharingStatus = ReadCode<entities::SharingStatus>(r, 13);
    p.FirstName = ReadNullableString(r, 14);
    p.LastName = ReadNullableString(r, 15);
    p.DateOfBirth = ReadNullableDateOnly(r, 16);
    p.MobilePhone = ReadNullableString(r, 17);
    p.Address = ReadNullableString(r, 18);
    p.Notes = ReadNullableString(r, 19);
    p.IsElderly = ReadFlag(r, 20);
    p.IsChild = ReadFlag(r, 21);
    p.IsDeaf = ReadFlag(r, 22);
    p.IsBlind = ReadFlag(r, 23);
    p.IsImprisoned = ReadFlag(r, 24);
    p.Privilege = ReadCode<entities::RidedorudurePrivilege>(r, 25);
    p.PioneerStatus = ReadCode<entities::PioneerStatus>(r, 26);
    p.BaptismDate = ReadNullableDateOnly(r, 27);
    p.RidedorudureNotes = ReadNullableString(r, 28);
    // Absent for a person in no group, unlike UpdatedBy at ordinal 9, which is read as always
    // present.
    p.ServiceGroupId = ReadNullableGuid(r, 29);
    p.GroupRole = ReadCode<entities::GroupRole>(r, 30);
    p.PublicTalkOutlineNumbers = ReadNullableString(r, 31);
    p.PublicTalkIntervalWeeks = ReadNullableInt(r, 32);
    p.TaskMeetingScope = ReadCode<entities::MeetingScope>(r, 33);
    p.ShepherdingVisitDate = ReadNullableDateOnly(r, 34);
    p.EmergencyNotes = ReadNullableString(r, 35);
    p.CanHostDisasterVictims = ReadFlag(r, 36);
    p.EmergencyContactConsent = ReadFlag(r, 37);
    p.CanHostFieldService = ReadFlag(r, 38);
    p.CanSpeakElsewhere = ReadFlag(r, 39);
    p.IsRegularPublisher = ReadFlag(r, 40);
    p.IsClmStudent = ReadFlag(r, 41);
    p.IsRemoved = ReadFlag(r, 42);
    p.RemovedDate = ReadNullableDateOnly(r, 43);
    p.FamilyStatus = ReadCode<entities::FamilyStatus>(r, 44);
    p.CanUseMobileApp = ReadFlag(r, 45);
    p.Latitude = ReadNullableDouble(r, 46);
    p.Longitude = ReadNullableDouble(r, 47);
    return p;
}

// An unknown id gives an empty optional, not an error. The id is bound in the same text form that
// PersonParams stores, which the comparison in SQL depends on.
std::optional<Person> SqliteRidedorudureRepository::FindPerson(const Guid& id, std::stop_token st) {
    auto c = Open(st);
    return ReadFirst(*c, FindPersonSql(), {{"@Id", ToText(id)}}, MapPerson, st);
}

// The rows are collected into the vector while the connection is held, and the connection is
// released on return, so callers can go through the people and call the store again.
std::vector<Person> SqliteRidedorudureRepository::GetAllPeople(std::stop_token st) {
    auto c = Open(st);
    return ReadRows(*c, SelectPeople(), {}, MapPerson, st);
}

// Works on the caller's connection and opens none, which lets SavePeople run it inside its own
// transaction.
void detail::WritePerson(SqliteRidedorudureRepository& repository, db::Connection& connection, const Person& person,
                         std::stop_token st) {
    // Comes first because it can throw; at this point nothing has been written.
    db::Params values = PersonParams(person);
    UpsertRow(connection, "Person", values, st);
    // The stamp follows the row, so a failed upsert leaves no change record for a row that was not
    // stored.
    repository.Changes().StampUpsert(connection, "Person", sync::ChangeKeyOf(person), sync::ActorOf(person), st, person);
}

// Opens its own connection, so it must not be called while one is held; code that already has a
// connection uses detail::WritePerson instead.
void SqliteRidedorudureRepository::SavePerson(const Person& person, std::stop_token st) {
    auto c = Open(st);
    detail::WritePerson(*this, *c, person, st);
}

// Uses the detail writers on one connection, since calling SavePerson in the loop would open a
// second one while the gate is held. An empty span just commits an empty transaction.
void SqliteRidedorudureRepository::SavePeople(std::span<const PersonSave> saves, std::stop_token st) {
    auto c = Open(st);
    // Declared after the connection, so it is destroyed before it, while the connection is still
    // open.
    db::Transaction tx(*c, st);
    try {
        for (const PersonSave& save : saves) {
            // A stop request is looked at before each save and takes the same path as a failure:
            // stopped before the third save, the first two are committed and the cancellation is
            // rethrown.
            if (st.stop_requested()) throw OperationCanceledError();
            // The group goes first so that the person's ServiceGroupId can name a row already
            // written. If the person then fails, the group stays, as it would after a separate
            // group save.
            if (save.NewGroup) detail::WriteServiceGroup(*this, *c, *save.NewGroup, st);
            detail::WritePerson(*this, *c, save.Person, st);
        }
    } catch (...) {
        // The saves before the failing one stay, as single saves would have left them. When the engine has
        // already given up the transaction, this commit fails too and the first error is the one reported.
        try {
            // No token is passed, because after a cancellation it is already in the stopped state
            // and these earlier saves are still meant to be committed.
            tx.Commit();
        } catch (...) {
        }
        // The inner handler has ended by now, so this rethrows the error of the failing save, not
        // one from the commit.
        throw;
    }
    // Stands outside the try block, so a failure here goes straight to the caller and is not
    // followed by a second commit.
    tx.Commit(st);
}

}  // namespace tavrel::core::storage
