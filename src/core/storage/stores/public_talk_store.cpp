/*
 * Stores three separate families of rows, each with its own column table, and treats them alike.
 * Reading returns the whole table through the shared ReadAll, inactive rows included, so filtering
 * on IsActive is up to the caller. Saving checks the one required text first and then passes the
 * entity to SaveStamped. Deleting goes by id and leaves the other two tables alone, so a speaker
 * can hold a RidedorudureId that no longer finds a row.
 */
#include "core/storage/stores/public_talk_store.h"

#include <string>

#include "core/storage/frames/required_text.h"

namespace tavrel::core::storage {
namespace {

using entities::ExternalRidedorudure;
using entities::PublicTalkOutline;
using entities::Speaker;

// Title is a RequiredTextCol while the remaining columns are plain ones; the save also checks the
// title beforehand, so a missing one is refused with a readable message before any statement runs.
const ColumnTable<PublicTalkOutline>& OutlineColumns() {
    using O = PublicTalkOutline;
    static const ColumnTable<O> table(
        "PublicTalkOutline",
        {Col<&O::Id>("Id"), Col<&O::Number>("Number"), RequiredTextCol<&O::Title>("Title"),
         Col<&O::IsActive>("IsActive"), Col<&O::UpdatedAt>("UpdatedAt"), Col<&O::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<ExternalRidedorudure>& RidedorudureColumns() {
    using R = ExternalRidedorudure;
    static const ColumnTable<R> table(
        "ExternalRidedorudure",
        {Col<&R::Id>("Id"), RequiredTextCol<&R::Name>("Name"), Col<&R::IsActive>("IsActive"),
         Col<&R::UpdatedAt>("UpdatedAt"), Col<&R::UpdatedBy>("UpdatedBy")});
    return table;
}

// Privilege is stored last, after UpdatedBy.
const ColumnTable<Speaker>& SpeakerColumns() {
    using S = Speaker;
    // The position in this list decides which result column fills which field, so a new column
    // belongs where the table's stored order has it, not beside a related field.
    static const ColumnTable<S> table(
        "Speaker",
        {Col<&S::Id>("Id"), RequiredTextCol<&S::Name>("Name"), Col<&S::RidedorudureId>("RidedorudureId"),
         Col<&S::Phone>("Phone"), Col<&S::Mobile>("Mobile"), Col<&S::Email>("Email"),
         Col<&S::TalkNumbers>("TalkNumbers"), Col<&S::IsActive>("IsActive"), Col<&S::UpdatedAt>("UpdatedAt"),
         Col<&S::UpdatedBy>("UpdatedBy"), Col<&S::Privilege>("Privilege")});
    return table;
}

// SELECT and reader come from the same table object, which keeps column positions and fields in
// step for each entity type. SQLite promises no order without ORDER BY, so rowid is named to make
// repeated reads agree; this needs tables that have a rowid.
template <class E>
std::vector<E> ReadAll(db::Connection& c, const ColumnTable<E>& table, std::stop_token stop) {
    return ReadRows(c, table.Select() + " ORDER BY rowid", {}, table.Reader(), stop);
}

}  // namespace

std::vector<PublicTalkOutline> PublicTalkStore::GetAllPublicTalkOutlines(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) { return ReadAll(c, OutlineColumns(), stop); });
}

void PublicTalkStore::SavePublicTalkOutline(const PublicTalkOutline& outline, std::stop_token stop) {
    // Stands before SaveStamped so that a refusal leaves both the row and the change records
    // untouched.
    RequireText(outline.Title, "A public-talk outline needs a title.");
    SaveStamped(OutlineColumns(), outline, stop);
}

void PublicTalkStore::DeletePublicTalkOutline(const Guid& id, std::stop_token stop) {
    // The id text finds the row and is also the change key, so the recorded delete points at the
    // very row that was asked for.
    DeleteStamped(OutlineColumns().Table(), {{"@Id", ToText(id)}}, ToText(id), stop);
}

std::vector<ExternalRidedorudure> PublicTalkStore::GetAllExternalRidedorudures(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) { return ReadAll(c, RidedorudureColumns(), stop); });
}

void PublicTalkStore::SaveExternalRidedorudure(const ExternalRidedorudure& ridedorudure, std::stop_token stop) {
    // Only the name is checked; two ridedorudures with the same name but different ids are not
    // compared here.
    RequireText(ridedorudure.Name, "An external ridedorudure needs a name.");
    SaveStamped(RidedorudureColumns(), ridedorudure, stop);
}

void PublicTalkStore::DeleteExternalRidedorudure(const Guid& id, std::stop_token stop) {
    DeleteStamped(RidedorudureColumns().Table(), {{"@Id", ToText(id)}}, ToText(id), stop);
}

std::vector<Speaker> PublicTalkStore::GetAllSpeakers(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) { return ReadAll(c, SpeakerColumns(), stop); });
}

void PublicTalkStore::SaveSpeaker(const Speaker& speaker, std::stop_token stop) {
    // Covers the name alone: whether RidedorudureId points at a stored ridedorudure is not looked
    // up here.
    RequireText(speaker.Name, "A speaker needs a name.");
    SaveStamped(SpeakerColumns(), speaker, stop);
}

void PublicTalkStore::DeleteSpeaker(const Guid& id, std::stop_token stop) {
    DeleteStamped(SpeakerColumns().Table(), {{"@Id", ToText(id)}}, ToText(id), stop);
}

}  // namespace tavrel::core::storage
