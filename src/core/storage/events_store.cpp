// Ridedorudure events (with the visit plans) and the ridedorudure's one profile.
#include "core/common/errors.h"
#include "core/storage/repository.h"
#include "core/storage/row_reader.h"
#include "core/storage/row_writer.h"
#include "core/storage/value_text.h"
#include "core/storage/visit_plan_text.h"
#include "core/sync/change_keys.h"

namespace tavrel::core::storage {
namespace {

using entities::RidedorudureEvent;
using entities::RidedorudureProfile;

constexpr std::string_view kEventTable = "RidedorudureEvent";
constexpr std::string_view kProfileTable = "RidedorudureProfile";

// The table's column order, which is not the entity's: the spouse name and the two meetings came later.
constexpr std::string_view kSelectEvents =
    R"(SELECT "Id", "Type", "Name", "Description", "Link", "StartDate", "SingleDay", "StartTime", "EndDate", )"
    R"("EndTime", "ServiceGroupId", "CircuitOverseerName", "ServiceTalkTitle", "PublicTalkTitle", )"
    R"("ConcludingTalkTitle", "FieldServicePlan", "LunchPlan", "OutreachPlan", "UpdatedAt", "UpdatedBy", )"
    R"("CircuitOverseerSpouseName", "PioneerMeeting", "EldersMeeting" FROM "RidedorudureEvent" ORDER BY "StartDate")";

// MapProfile reads these columns by number, so the order here and the order there must change
// together. There is no WHERE or ORDER BY because the save keeps a single row in the table.
constexpr std::string_view kSelectProfile =
    R"(SELECT "Id", "Code", "Name", "Number", "Language", "Country", "KingdomHallAddress", "Latitude", "Longitude", )"
    R"("MeetingSoftware", "MeetingPhone", "MeetingLink", "MeetingId", "MeetingPassword", "DistrictName", )"
    R"("CircuitOverseerName", "CircuitOverseerWifeName", "CircuitOverseerPhone", "CircuitOverseerEmail", )"
    R"("RequireAssignmentConfirmations", "UpdatedAt", "UpdatedBy" FROM "RidedorudureProfile")";

// Keeps the profile single: a profile saved under a new id replaces the stored one.
constexpr std::string_view kDeleteOtherProfiles = R"(DELETE FROM "RidedorudureProfile" WHERE "Id" <> @Id)";

// The numbers are positions in kSelectEvents, counted from 0, and do not follow the entity's
// order: the spouse name is column 20, after UpdatedBy at 19. A column inserted in the middle of
// the SELECT shifts every number after it; one added at the end leaves them alone.
RidedorudureEvent MapEvent(const db::Reader& r) {
    RidedorudureEvent e;
    e.Id = ReadGuid(r, 0);
    e.Type = static_cast<entities::RidedorudureEventType>(r.GetInt32(1));
    // Read as a plain string, unlike the nullable texts below, since SaveRidedorudureEvent refuses
    // an event without a name.
    e.Name = r.GetString(2);
    e.Description = ReadNullableString(r, 3);
    e.Link = ReadNullableString(r, 4);
    e.StartDate = ReadDateOnly(r, 5);
    e.SingleDay = ReadFlag(r, 6);
    e.StartTime = ReadNullableTimeOnly(r, 7);
    e.EndDate = ReadNullableDateOnly(r, 8);
    e.EndTime = ReadNullableTimeOnly(r, 9);
    e.ServiceGroupId = ReadNullableGuid(r, 10);
    e.CircuitOverseerName = ReadNullableString(r, 11);
    e.ServiceTalkTitle = ReadNullableString(r, 12);
    e.PublicTalkTitle = ReadNullableString(r, 13);
    e.ConcludingTalkTitle = ReadNullableString(r, 14);
    // The plans and the two meetings are each kept as one nullable text column, and the decoder
    // turns that text back into its structure. Each decoder here must match the encoder that
    // EventParams uses for the same column.
    e.FieldServicePlan = DecodeFieldServicePlan(ReadNullableString(r, 15));
    e.LunchPlan = DecodeLunchPlan(ReadNullableString(r, 16));
    e.OutreachPlan = DecodeOutreachPlan(ReadNullableString(r, 17));
    e.UpdatedAt = ReadDateTimeOffset(r, 18);
    e.UpdatedBy = ReadGuid(r, 19);
    e.CircuitOverseerSpouseName = ReadNullableString(r, 20);
    e.PioneerMeeting = DecodePioneerMeeting(ReadNullableString(r, 21));
    e.EldersMeeting = DecodeEldersMeeting(ReadNullableString(r, 22));
    return e;
}

// Needs an event whose Name is set, as it is dereferenced without a check; the save tests it
// first. Values are bound by name, so the order here need not follow the SELECT, but each optional
// field goes through ToDbValue so that an absent one can be stored.
db::Params EventParams(const RidedorudureEvent& e) {
    return {{"@Id", ToText(e.Id)},
            {"@Type", e.Type},
            {"@Name", *e.Name},
            {"@Description", ToDbValue(e.Description)},
            {"@Link", ToDbValue(e.Link)},
            {"@StartDate", ToText(e.StartDate)},
            {"@SingleDay", e.SingleDay},
            {"@StartTime", ToDbValue(ToText(e.StartTime))},
            {"@EndDate", ToDbValue(e.EndDate)},
            {"@EndTime", ToDbValue(ToText(e.EndTime))},
            {"@ServiceGroupId", ToDbValue(ToText(e.ServiceGroupId))},
            {"@CircuitOverseerName", ToDbValue(e.CircuitOverseerName)},
            {"@ServiceTalkTitle", ToDbValue(e.ServiceTalkTitle)},
            {"@PublicTalkTitle", ToDbValue(e.PublicTalkTitle)},
            {"@ConcludingTalkTitle", ToDbValue(e.ConcludingTalkTitle)},
            {"@FieldServicePlan", ToDbValue(EncodeFieldServicePlan(e.FieldServicePlan))},
            {"@LunchPlan", ToDbValue(EncodeLunchPlan(e.LunchPlan))},
            {"@OutreachPlan", ToDbValue(EncodeOutreachPlan(e.OutreachPlan))},
            {"@UpdatedAt", ToText(e.UpdatedAt)},
            {"@UpdatedBy", ToText(e.UpdatedBy)},
            {"@CircuitOverseerSpouseName", ToDbValue(e.CircuitOverseerSpouseName)},
            {"@PioneerMeeting", ToDbValue(EncodePioneerMeeting(e.PioneerMeeting))},
            {"@EldersMeeting", ToDbValue(EncodeEldersMeeting(e.EldersMeeting))}};
}

RidedorudureProfile MapProfile(const db::Reader& r) {
    RidedorudureProfile p;
    p.Id = ReadGuid(r, 0);
    p.Code = r.GetString(1);
    // Pointers to the 17 optional texts in the exact order of columns 2 to 18 of kSelectProfile.
    // Swapping two entries would compile and silently load one field's text into the other.
    Text* texts[] = {&p.Name,          &p.Number,          &p.Language,    &p.Country,
                     &p.KingdomHallAddress, &p.Latitude,   &p.Longitude,   &p.MeetingSoftware,
                     &p.MeetingPhone,  &p.MeetingLink,     &p.MeetingId,   &p.MeetingPassword,
                     &p.DistrictName,  &p.CircuitOverseerName, &p.CircuitOverseerWifeName,
                     &p.CircuitOverseerPhone, &p.CircuitOverseerEmail};
    // Starts at 2 because Id and Code were read above. Name takes column 2, Number 3, and so on
    // until CircuitOverseerEmail takes 18.
    int ordinal = 2;
    for (Text* t : texts) *t = ReadNullableString(r, ordinal++);
    // These three numbers are fixed and do not follow the loop's counter, so another text in the
    // array means raising them as well.
    p.RequireAssignmentConfirmations = ReadFlag(r, 19);
    p.UpdatedAt = ReadDateTimeOffset(r, 20);
    p.UpdatedBy = ReadGuid(r, 21);
    return p;
}

// Needs a profile whose Code is set, as it is dereferenced here; SaveRidedorudureProfile checks
// that before it calls.
db::Params ProfileParams(const RidedorudureProfile& p) {
    return {{"@Id", ToText(p.Id)},
            {"@Code", *p.Code},
            {"@Name", ToDbValue(p.Name)},
            {"@Number", ToDbValue(p.Number)},
            {"@Language", ToDbValue(p.Language)},
            {"@Country", ToDbValue(p.Country)},
            {"@KingdomHallAddress", ToDbValue(p.KingdomHallAddress)},
            {"@Latitude", ToDbValue(p.Latitude)},
            {"@Longitude", ToDbValue(p.Longitude)},
            {"@MeetingSoftware", ToDbValue(p.MeetingSoftware)},
            {"@MeetingPhone", ToDbValue(p.MeetingPhone)},
            {"@MeetingLink", ToDbValue(p.MeetingLink)},
            {"@MeetingId", ToDbValue(p.MeetingId)},
            {"@MeetingPassword", ToDbValue(p.MeetingPassword)},
            {"@DistrictName", ToDbValue(p.DistrictName)},
            {"@CircuitOverseerName", ToDbValue(p.CircuitOverseerName)},
            {"@CircuitOverseerWifeName", ToDbValue(p.CircuitOverseerWifeName)},
            {"@CircuitOverseerPhone", ToDbValue(p.CircuitOverseerPhone)},
            {"@CircuitOverseerEmail", ToDbValue(p.CircuitOverseerEmail)},
            {"@RequireAssignmentConfirmations", p.RequireAssignmentConfirmations},
            {"@UpdatedAt", ToText(p.UpdatedAt)},
            {"@UpdatedBy", ToText(p.UpdatedBy)}};
}

}  // namespace

// Events come back by start date; the order among events that start on the same day is not
// defined.
std::vector<RidedorudureEvent> SqliteRidedorudureRepository::GetAllRidedorudureEvents(std::stop_token st) {
    auto c = Open(st);
    return ReadRows(*c, kSelectEvents, {}, MapEvent, st);
}

void SqliteRidedorudureRepository::SaveRidedorudureEvent(const RidedorudureEvent& event, std::stop_token st) {
    // Must come before EventParams, which dereferences the name.
    if (!event.Name) throw InvalidOperationError("An event cannot be saved without a name.");
    SaveStamped(kEventTable, EventParams(event), event, st);
}

void SqliteRidedorudureRepository::DeleteRidedorudureEvent(const Guid& id, std::stop_token st) {
    // The same text serves as the row's parameter and as the key of the deletion's change record,
    // so the two cannot disagree.
    const std::string key = ToText(id);
    DeleteStamped(kEventTable, {{"@Id", key}}, key, st);
}

// Gives none when no profile has been saved yet.
std::optional<RidedorudureProfile> SqliteRidedorudureRepository::GetRidedorudureProfile(std::stop_token st) {
    auto c = Open(st);
    return ReadFirst(*c, kSelectProfile, {}, MapProfile, st);
}

void SqliteRidedorudureRepository::SaveRidedorudureProfile(const RidedorudureProfile& profile, std::stop_token st) {
    // Checked first and written in one transaction: a refused or failed write must not take the stored
    // profile with it.
    if (!profile.Code) throw InvalidOperationError("The profile cannot be saved without its code.");
    // One connection serves the transaction and the stamp after it.
    auto c = Open(st);
    {
        db::Transaction tx(*c, st);
        // Spares the row with the profile's own id. With A stored, saving B deletes A and then
        // inserts B, while saving A again deletes nothing and the upsert replaces its columns.
        c->Execute(kDeleteOtherProfiles, {{"@Id", ToText(profile.Id)}}, st);
        UpsertRow(*c, kProfileTable, ProfileParams(profile), st);
        // Until this line the delete and the upsert are both provisional, so an error in either
        // one leaves the earlier profile in place.
        tx.Commit(st);
    }
    // Comes after the commit, so a change is recorded only for a profile that has really been
    // stored.
    StampUpsert(*c, kProfileTable, sync::ChangeKeyOf(profile), sync::ActorOf(profile), st, profile);
}

}  // namespace tavrel::core::storage
