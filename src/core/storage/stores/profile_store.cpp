// The profile: one row, kept single by the save.
#include "core/storage/stores/profile_store.h"

#include "core/common/errors.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::RidedorudureProfile;

// Built on the first call and shared from then on; C++ guards that first initialization against
// concurrent callers. This one list supplies the SELECT, the row reader and the upsert, so a new
// profile field needs a single entry here to be both read and written.
const ColumnTable<RidedorudureProfile>& ProfileColumns() {
    using P = RidedorudureProfile;
    static const ColumnTable<P> table(
        "RidedorudureProfile", {Col<&P::Id>("Id"),
                                Col<&P::Code>("Code"),
                                Col<&P::Name>("Name"),
                                Col<&P::Number>("Number"),
                                Col<&P::Language>("Language"),
                                Col<&P::Country>("Country"),
                                Col<&P::KingdomHallAddress>("KingdomHallAddress"),
                                Col<&P::Latitude>("Latitude"),
                                Col<&P::Longitude>("Longitude"),
                                Col<&P::MeetingSoftware>("MeetingSoftware"),
                                Col<&P::MeetingPhone>("MeetingPhone"),
                                Col<&P::MeetingLink>("MeetingLink"),
                                Col<&P::MeetingId>("MeetingId"),
                                Col<&P::MeetingPassword>("MeetingPassword"),
                                Col<&P::DistrictName>("DistrictName"),
                                Col<&P::CircuitOverseerName>("CircuitOverseerName"),
                                Col<&P::CircuitOverseerWifeName>("CircuitOverseerWifeName"),
                                Col<&P::CircuitOverseerPhone>("CircuitOverseerPhone"),
                                Col<&P::CircuitOverseerEmail>("CircuitOverseerEmail"),
                                Col<&P::RequireAssignmentConfirmations>("RequireAssignmentConfirmations"),
                                Col<&P::UpdatedAt>("UpdatedAt"),
                                Col<&P::UpdatedBy>("UpdatedBy")});
    return table;
}

// Keeps the profile single: a profile saved under a new id replaces the stored one.
constexpr std::string_view kDeleteOtherProfiles = R"(DELETE FROM "RidedorudureProfile" WHERE "Id" <> @Id)";

}  // namespace

// Selects without WHERE or ORDER BY and takes the first row. That is enough only because the save
// removes profiles of other ids; with two rows present, the result would be whichever one the
// database yields first.
std::optional<RidedorudureProfile> ProfileStore::GetRidedorudureProfile(std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadFirst(c, ProfileColumns().Select(), {}, ProfileColumns().Reader(), st);
    });
}

void ProfileStore::SaveRidedorudureProfile(const RidedorudureProfile& profile, std::stop_token st) {
    // Checked first and written in one transaction: a refused or failed write must not take the stored
    // profile with it.
    if (!profile.Code) throw InvalidOperationError("The profile cannot be saved without its code.");
    // Calls Write itself instead of going through SaveStamped, because the removal of other
    // profiles has to share the transaction with the upsert and the stamp.
    Write(st, [&](db::Connection& c) {
        // Spares the row that has the same id. With profile A stored, saving A again removes
        // nothing and the upsert updates it; saving B removes A, and the upsert then inserts B.
        c.Execute(kDeleteOtherProfiles, {{"@Id", ToText(profile.Id)}}, st);
        ProfileColumns().Upsert(c, profile, st);
        // Runs on the same connection as the two writes, so the stamp is kept or rolled back
        // together with them.
        StampSaved(c, profile, st);
    });
}

}  // namespace tavrel::core::storage
