// Unavailability entries and speakers' engagements elsewhere, one row each keyed by its own id.
#include "core/storage/stores/absences_store.h"

#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::SpeakerAwayEngagement;
using entities::UnavailabilityEntry;

const ColumnTable<UnavailabilityEntry>& UnavailabilityColumns() {
    static const ColumnTable<UnavailabilityEntry> table(
        "UnavailabilityEntry",
        {Col<&UnavailabilityEntry::Id>("Id"), Col<&UnavailabilityEntry::PersonId>("PersonId"),
         Col<&UnavailabilityEntry::DateRangeStart>("DateRangeStart"),
         Col<&UnavailabilityEntry::DateRangeEnd>("DateRangeEnd"),
         Col<&UnavailabilityEntry::Reason>("Reason")});
    return table;
}

const ColumnTable<SpeakerAwayEngagement>& SpeakerAwayColumns() {
    static const ColumnTable<SpeakerAwayEngagement> table(
        "SpeakerAwayEngagement",
        {Col<&SpeakerAwayEngagement::Id>("Id"), Col<&SpeakerAwayEngagement::PersonId>("PersonId"),
         Col<&SpeakerAwayEngagement::WeekendDate>("WeekendDate"),
         Col<&SpeakerAwayEngagement::ExternalRidedorudureId>("ExternalRidedorudureId"),
         Col<&SpeakerAwayEngagement::TalkNumber>("TalkNumber"), Col<&SpeakerAwayEngagement::Note>("Note"),
         Col<&SpeakerAwayEngagement::UpdatedAt>("UpdatedAt"),
         Col<&SpeakerAwayEngagement::UpdatedBy>("UpdatedBy")});
    return table;
}

const std::string& UnavailabilityOfPersonSql() {
    static const std::string sql = UnavailabilityColumns().Select() + " WHERE \"PersonId\" = @PersonId";
    return sql;
}

}  // namespace

// ---- Unavailability ----

std::vector<UnavailabilityEntry> AbsencesStore::GetAllUnavailability(std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadRows(c, UnavailabilityColumns().Select(), {}, UnavailabilityColumns().Reader(), st);
    });
}

std::vector<UnavailabilityEntry> AbsencesStore::GetUnavailabilityForPerson(const Guid& personId,
                                                                           std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadRows(c, UnavailabilityOfPersonSql(), {{"@PersonId", ToText(personId)}},
                        UnavailabilityColumns().Reader(), st);
    });
}

void AbsencesStore::SaveUnavailabilityEntry(const UnavailabilityEntry& entry, std::stop_token st) {
    SaveStamped(UnavailabilityColumns(), entry, st);
}

void AbsencesStore::DeleteUnavailabilityEntry(const Guid& id, std::stop_token st) {
    DeleteStamped("UnavailabilityEntry", {{"@Id", ToText(id)}}, changes::MakeKey(id), st);
}

// ---- Speakers' engagements elsewhere ----

std::vector<SpeakerAwayEngagement> AbsencesStore::GetAllSpeakerAwayEngagements(std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadRows(c, SpeakerAwayColumns().Select(), {}, SpeakerAwayColumns().Reader(), st);
    });
}

void AbsencesStore::SaveSpeakerAwayEngagement(const SpeakerAwayEngagement& engagement, std::stop_token st) {
    SaveStamped(SpeakerAwayColumns(), engagement, st);
}

void AbsencesStore::DeleteSpeakerAwayEngagement(const Guid& id, std::stop_token st) {
    DeleteStamped("SpeakerAwayEngagement", {{"@Id", ToText(id)}}, changes::MakeKey(id), st);
}

}  // namespace tavrel::core::storage
