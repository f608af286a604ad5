/*
 * Keeps witnessing locations, the dated shifts held at them and the sign-ups for those shifts.
 * Plain saves go through SaveStamped, while reads map rows with the column tables below. Deleting
 * a shift is the one cascade: it gathers the signed-up people, removes each sign-up through
 * DeleteSignupOn and then removes the shift, all inside one Write. DeleteSignupOn also serves the
 * single sign-up delete, so both paths leave the same change records.
 */
#include "core/storage/stores/public_witnessing_store.h"

#include <optional>

namespace tavrel::core::storage {
namespace {

using entities::PublicWitnessingLocation;
using entities::PublicWitnessingShift;
using entities::PublicWitnessingSignup;

// These names serve as table names and as the type names in the delete stamps. The sign-up query
// below spells its table out by hand, so renaming that entity means changing the query too.
constexpr std::string_view kLocationType = Reflect<PublicWitnessingLocation>::Name;
constexpr std::string_view kShiftType = Reflect<PublicWitnessingShift>::Name;
constexpr std::string_view kSignupType = Reflect<PublicWitnessingSignup>::Name;

const ColumnTable<PublicWitnessingLocation>& LocationColumns() {
    using L = PublicWitnessingLocation;
    static const ColumnTable<L> table(
        kLocationType,
        {Col<&L::Id>("Id"),
         // Required: an absent name stays unbound, so the statement refuses to run and nothing is written.
         Column<L>{"Name", [](const L& l) { return db::Value(l.Name); },
                   [](L& l, const db::Reader& r, int i) { l.Name = r.GetString(i); }},
         Col<&L::Address>("Address"), Col<&L::Notes>("Notes"), Col<&L::IsActive>("IsActive"),
         Col<&L::UpdatedAt>("UpdatedAt"), Col<&L::UpdatedBy>("UpdatedBy")});
    return table;
}

// The order matters beyond this table: the range read picks out StartTime by its position.
const ColumnTable<PublicWitnessingShift>& ShiftColumns() {
    using S = PublicWitnessingShift;
    static const ColumnTable<S> table(
        kShiftType, {Col<&S::Id>("Id"), Col<&S::LocationId>("LocationId"), Col<&S::Date>("Date"),
                     Col<&S::StartTime>("StartTime"), Col<&S::EndTime>("EndTime"), Col<&S::Notes>("Notes"),
                     Col<&S::UpdatedAt>("UpdatedAt"), Col<&S::UpdatedBy>("UpdatedBy")});
    return table;
}
// Zero-based place of StartTime in ShiftColumns: Id 0, LocationId 1, Date 2, StartTime 3. Adding
// or moving a column ahead of it means changing this number, or the range read would test the
// wrong column.
constexpr int kStartTimeColumn = 3;

// There is no Id column; a row is identified by ShiftId and PersonId together, which is why the
// delete binds both.
const ColumnTable<PublicWitnessingSignup>& SignupColumns() {
    using U = PublicWitnessingSignup;
    static const ColumnTable<U> table(kSignupType,
                                      {Col<&U::ShiftId>("ShiftId"), Col<&U::PersonId>("PersonId"),
                                       Col<&U::UpdatedAt>("UpdatedAt"), Col<&U::UpdatedBy>("UpdatedBy")});
    return table;
}

constexpr std::string_view kPeopleOfShift =
    R"(SELECT "PersonId" FROM "PublicWitnessingSignup" WHERE "ShiftId" = @ShiftId)";

}  // namespace

std::vector<PublicWitnessingLocation> PublicWitnessingStore::GetAllPublicWitnessingLocations(
    std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, LocationColumns().Select() + " ORDER BY rowid", {}, LocationColumns().Reader(),
                        stop);
    });
}

void PublicWitnessingStore::SavePublicWitnessingLocation(const PublicWitnessingLocation& location,
                                                         std::stop_token stop) {
    // Has no name check of its own: the refusal comes from the Name column's writer when the
    // statement runs.
    SaveStamped(LocationColumns(), location, stop);
}

void PublicWitnessingStore::DeletePublicWitnessingLocation(const Guid& id, std::stop_token stop) {
    DeleteStamped(kLocationType, {{"@Id", ToText(id)}}, ToText(id), stop);
}

std::vector<PublicWitnessingShift> PublicWitnessingStore::GetPublicWitnessingShiftsInRange(
    Date from, Date to, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        // Dates are compared as text, both ends included. Shifts with the same date and start time
        // fall back to rowid, so their order does not change from one read to the next.
        const auto rows = ReadRows(
            c,
            ShiftColumns().Select() +
                R"( WHERE "Date" >= @From AND "Date" <= @To ORDER BY "Date", "StartTime", rowid)",
            {{"@From", ToText(from)}, {"@To", ToText(to)}},
            [](const db::Reader& r) -> std::optional<PublicWitnessingShift> {
                // Tested before the full row is read, so a row without a usable start time becomes
                // an empty optional instead of reaching ShiftColumns().Read, and the other shifts
                // are still returned.
                if (!ReadNullableTimeOnly(r, kStartTimeColumn)) return std::nullopt;
                return ShiftColumns().Read(r);
            },
            stop);
        // Drops the empty entries and keeps the sorted order: three rows with an unreadable start
        // time in the second give the first and the third.
        std::vector<PublicWitnessingShift> shifts;
        for (const auto& row : rows)
            if (row) shifts.push_back(*row);
        return shifts;
    });
}

void PublicWitnessingStore::SavePublicWitnessingShift(const PublicWitnessingShift& shift,
                                                      std::stop_token stop) {
    SaveStamped(ShiftColumns(), shift, stop);
}

void PublicWitnessingStore::DeletePublicWitnessingShift(const Guid& id, std::stop_token stop) {
    // Opens one Write for the whole cascade, since DeleteStamped takes no connection and could not
    // join it. A failure halfway brings back the sign-ups already removed.
    Write(stop, [&](db::Connection& c) {
        // Every person id is read (and must parse) before anything is removed.
        const auto people = ReadRows(
            c, kPeopleOfShift, {{"@ShiftId", ToText(id)}}, [](const db::Reader& r) { return ReadGuid(r, 0); },
            stop);
        // The list is complete before the first delete, so no query is still running over rows
        // being removed. Two people signed up give two sign-up stamps and then the shift's; with
        // nobody signed up, only the shift is handled.
        for (const Guid& person : people) DeleteSignupOn(c, id, person, stop);
        DeleteRows(c, kShiftType, {{"@Id", ToText(id)}}, stop);
        // Reached even when no shift row matched, because the outcome of the delete is not
        // examined.
        StampDelete(c, kShiftType, ToText(id), Guid(), stop);
    });
}

std::vector<PublicWitnessingSignup> PublicWitnessingStore::GetAllPublicWitnessingSignups(
    std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, SignupColumns().Select() + " ORDER BY rowid", {}, SignupColumns().Reader(), stop);
    });
}

void PublicWitnessingStore::SavePublicWitnessingSignup(const PublicWitnessingSignup& signup,
                                                       std::stop_token stop) {
    SaveStamped(SignupColumns(), signup, stop);
}

void PublicWitnessingStore::DeletePublicWitnessingSignup(const Guid& shiftId, const Guid& personId,
                                                         std::stop_token stop) {
    // Only supplies the transaction; the row delete and its stamp are in DeleteSignupOn.
    Write(stop, [&](db::Connection& c) { DeleteSignupOn(c, shiftId, personId, stop); });
}

// Must be called inside a Write, since it opens no transaction itself and makes two changes that
// belong together.
void PublicWitnessingStore::DeleteSignupOn(db::Connection& c, const Guid& shiftId, const Guid& personId,
                                           std::stop_token stop) {
    // Both ids are bound, so other people on the shift and the person's other shifts are left
    // alone.
    DeleteRows(c, kSignupType, {{"@ShiftId", ToText(shiftId)}, {"@PersonId", ToText(personId)}}, stop);
    // Shift first, then person: swapping the two would produce a key that names a different
    // record.
    StampDelete(c, kSignupType, changes::MakeKey(shiftId, personId), Guid(), stop);
}

}  // namespace tavrel::core::storage
