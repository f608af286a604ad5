/*
 * Reads, saves and deletes weekend meetings, with the date text as the only key. One column table
 * describes how a meeting maps to its row, and the SELECT texts, the row mapper and the save all
 * draw on it, so they agree on columns and order. Reads run a prepared text through ReadFirst or
 * ReadRows on the connection that Read supplies. Saves and deletes hand over to SaveStamped and
 * DeleteStamped, which pair the row change with its change record.
 */
#include "core/storage/stores/public_talk_meeting_store.h"

#include <string>

namespace tavrel::core::storage {
namespace {

using entities::MealHostRequestStatus;
using entities::PublicTalkMeeting;

// In the order the reads return them: the overrides and the host request come after UpdatedBy.
const ColumnTable<PublicTalkMeeting>& MeetingColumns() {
    using M = PublicTalkMeeting;
    static const ColumnTable<M> table(
        "PublicTalkMeeting",
        {Col<&M::Date>("Date"), Col<&M::SpeakerId>("SpeakerId"), Col<&M::OutlineId>("OutlineId"),
         Col<&M::SongNumber>("SongNumber"), Col<&M::ChairmanId>("ChairmanId"), Col<&M::ReaderId>("ReaderId"),
         Col<&M::ClosingPrayerId>("ClosingPrayerId"), Col<&M::HostId>("HostId"),
         // A 32-bit integer, never NULL; any value but 0 is true.
         Column<M>{"ReminderSent", [](const M& m) { return db::Value(std::int64_t{m.ReminderSent ? 1 : 0}); },
                   [](M& m, const db::Reader& r, int i) { m.ReminderSent = r.GetInt32(i) != 0; }},
         Col<&M::Notes>("Notes"), Col<&M::SpecialLabel>("SpecialLabel"), Col<&M::UpdatedAt>("UpdatedAt"),
         Col<&M::UpdatedBy>("UpdatedBy"), Col<&M::SpeakerNameOverride>("SpeakerNameOverride"),
         Col<&M::OutlineTitleOverride>("OutlineTitleOverride"), Col<&M::HostRequestId>("HostRequestId"),
         // Always written; a NULL found there reads as code 0.
         Column<M>{"HostRequestStatus",
                   [](const M& m) { return db::Value(std::int64_t{static_cast<std::int32_t>(m.HostRequestStatus)}); },
                   [](M& m, const db::Reader& r, int i) {
                       // The cast checks no range: a stored number without a matching enumerator
                       // passes through as it is, so code that switches on the status needs a
                       // default path.
                       m.HostRequestStatus = static_cast<MealHostRequestStatus>(ReadNullableInt(r, i).value_or(0));
                   }},
         Col<&M::HostResponseNote>("HostResponseNote")});
    return table;
}

// Each SQL text is put together once, on first use, and then returned by reference. The raw
// strings begin with a space because they are joined straight onto the end of the SELECT.
const std::string& SelectDateSql() {
    static const std::string sql = MeetingColumns().Select() + R"( WHERE "Date" = @Date)";
    return sql;
}
const std::string& SelectRangeSql() {
    // The bounds are compared as text, so both the filter and the order rely on date text that
    // sorts by calendar. Equal bounds give at most that one date's meeting; a first date after the
    // last gives an empty list.
    static const std::string sql =
        MeetingColumns().Select() + R"( WHERE "Date" >= @From AND "Date" <= @To ORDER BY "Date")";
    return sql;
}
const std::string& SelectAllSql() {
    static const std::string sql = MeetingColumns().Select() + R"( ORDER BY "Date")";
    return sql;
}

}  // namespace

// Reads by column position, so the row must come from a query that starts with the column list of
// MeetingColumns().Select(), as the three reads here do.
PublicTalkMeeting PublicTalkMeetingStore::MapPublicTalkMeeting(const db::Reader& row) {
    return MeetingColumns().Read(row);
}

std::optional<PublicTalkMeeting> PublicTalkMeetingStore::FindPublicTalkMeeting(Date date, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadFirst(c, SelectDateSql(), {{"@Date", ToText(date)}}, &MapPublicTalkMeeting, stop);
    });
}

std::vector<PublicTalkMeeting> PublicTalkMeetingStore::GetPublicTalkMeetingsInRange(Date first, Date last,
                                                                                    std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, SelectRangeSql(), {{"@From", ToText(first)}, {"@To", ToText(last)}},
                        &MapPublicTalkMeeting, stop);
    });
}

std::vector<PublicTalkMeeting> PublicTalkMeetingStore::GetAllPublicTalkMeetings(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) { return ReadRows(c, SelectAllSql(), {}, &MapPublicTalkMeeting, stop); });
}

// No field is checked here before the write, unlike the stores that demand a name or a title.
void PublicTalkMeetingStore::SavePublicTalkMeeting(const PublicTalkMeeting& meeting, std::stop_token stop) {
    SaveStamped(MeetingColumns(), meeting, stop);
}

// The date text serves twice: bound to "@Date" to find the row, and passed alone as the key of the
// change record. Both must come from the same date, or the record would name another meeting.
void PublicTalkMeetingStore::DeletePublicTalkMeeting(Date date, std::stop_token stop) {
    DeleteStamped(MeetingColumns().Table(), {{"@Date", ToText(date)}}, ToText(date), stop);
}

}  // namespace tavrel::core::storage
