/*
 * Holds each row twice, in rows_ with the values on screen and in stored_ with those known to be
 * saved, and brings the two together as saves end. Toggle and ChooseGroup go through Change, which
 * alters rows_, counts the edit in pending_ and hands it to the edit handler; Settle is then due
 * once for that edit. Two kinds of row number are in use: a row of all rows, which indexes rows_,
 * stored_ and removing_, and a list row, which a QModelIndex carries. shown_ leads from the second
 * to the first and listRowOf_ back, so both must change together.
 */
#include "app/people/people_model.h"

#include <array>
#include <unordered_map>

#include "app/people/people_page_texts.h"
#include "core/people/people_texts.h"

namespace tavrel::app::people {

using core::people::PersonField;
using core::people::PersonRow;

namespace {

// In the order of the tick columns, because data and headerData index it with column - Host:
// Conductor is column 5 and Host column 3, so it reads entry 2.
constexpr std::array<std::string_view, 4> kRoles = {core::people::kHostRole, core::people::kTechnicianRole,
                                                    core::people::kConductorRole,
                                                    core::people::kPublicWitnessingRole};

}  // namespace

PeopleModel::PeopleModel(QObject* parent) : QAbstractTableModel(parent) {}

// Either handler may be empty, as Change and AskRemove test for that. They are called directly,
// before the Toggle, ChooseGroup or AskRemove that led to them returns.
void PeopleModel::SetHandlers(EditHandler edited, RemoveHandler remove) {
    edited_ = std::move(edited);
    remove_ = std::move(remove);
}

void PeopleModel::Reset(std::vector<PersonRow> rows, core::people::GroupCatalog groups) {
    beginResetModel();
    // Row numbers taken from the list before may now mean another person; a caller that kept one
    // can tell by comparing generations.
    ++generation_;
    // The edits still waiting were made after the list was read (the saves run in order): the rows keep them.
    std::map<std::pair<int, PersonField>, Waiting> waiting;
    // The keys of pending_ hold row numbers of the old list, so each entry is found again by its
    // person: an edit at row 5 whose person now stands at row 2 moves to key 2 with its count.
    // Edits of a person who is no longer listed are dropped.
    if (!pending_.empty()) {
        std::unordered_map<Guid, int> rowOf;
        for (std::size_t i = 0; i < rows.size(); ++i) rowOf.emplace(rows[i].Id, static_cast<int>(i));
        for (auto& [key, edits] : pending_)
            if (const auto at = rowOf.find(edits.Latest.Id); at != rowOf.end())
                waiting.emplace(std::make_pair(at->second, key.second), std::move(edits));
    }
    rows_ = std::move(rows);
    // Copied before the waiting edits are laid over rows_, so that it keeps the loaded values, to
    // which Settle returns a row when its save fails.
    stored_ = rows_;
    groups_ = std::move(groups);
    pending_ = std::move(waiting);
    // Needs the new groups_ in place: the edit carries the group's id, and its index is looked up
    // in the new catalog.
    for (const auto& [key, edits] : pending_) {
        PersonRow& shown = rows_[static_cast<std::size_t>(key.first)];
        if (key.second == PersonField::Group)
            shown.GroupIndex = groups_.IndexOf(edits.Latest.GroupId);
        else
            shown.SetFlag(key.second, edits.Latest.Value);
    }
    removing_.assign(rows_.size(), false);
    shown_.resize(rows_.size());
    listRowOf_.resize(rows_.size());
    // List rows and rows of all rows are the same numbers until the next Show, so a search still
    // in force has to be applied again after a Reset.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        shown_[i] = i;
        listRowOf_[i] = static_cast<int>(i);
    }
    endResetModel();
}

// A group index counts only in the catalog it came from, so the old catalog turns it into an id
// and the new one turns that into an index: a group that moved from 3 to 2 gives 2. groups_ may
// therefore be replaced only after the loop. Waiting edits need no change, as they hold ids.
void PeopleModel::SetGroups(core::people::GroupCatalog groups) {
    // A group deleted meanwhile was taken from its members: their rows show no group.
    for (auto* rows : {&rows_, &stored_})
        for (PersonRow& row : *rows) row.GroupIndex = groups.IndexOf(groups_.IdAt(row.GroupIndex));
    groups_ = std::move(groups);
    // With no row shown the range would end at row -1.
    if (!shown_.empty()) Q_EMIT dataChanged(index(0, Group), index(ShownCount() - 1, Group));
}

// Each entry must be a valid index into rows_, which is not checked here. Example with four rows:
// showing {1, 3} makes listRowOf_ {-1, 0, -1, 1}, so a persistent index on row 3 moves to list row
// 1 and one on row 0 becomes invalid.
void PeopleModel::Show(std::vector<std::size_t> rows) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    // Read after the signal, since a view may create persistent indexes in answer to it, and
    // before shown_ is replaced, since their list rows can be resolved only through the old one.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> rowsBefore;  // of all rows
    rowsBefore.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& i : before) rowsBefore.push_back(shown_[static_cast<std::size_t>(i.row())]);
    shown_ = std::move(rows);
    listRowOf_.assign(rows_.size(), -1);
    for (std::size_t i = 0; i < shown_.size(); ++i) listRowOf_[shown_[i]] = static_cast<int>(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int listRow = listRowOf_[rowsBefore[static_cast<std::size_t>(i)]];
        after.push_back(listRow >= 0 ? index(listRow, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

// Takes a row of all rows, which must be in range. `value` counts for a tick only and `groupIndex`
// for a group only.
void PeopleModel::Change(int row, PersonField field, bool value, int groupIndex) {
    PersonRow& shown = rows_[static_cast<std::size_t>(row)];
    Edit edit{row, shown.Id, field, value, std::nullopt};
    if (field == PersonField::Group) {
        // Compared with the group on screen, not the stored one: going back to the old group while
        // a save runs is an edit of its own and is saved too.
        if (groupIndex < 0 || groupIndex >= static_cast<int>(groups_.Names().size()) ||
            groupIndex == shown.GroupIndex)
            return;
        shown.GroupIndex = groupIndex;
        edit.GroupId = groups_.IdAt(groupIndex);
    } else {
        if (shown.Flag(field) == value) return;
        shown.SetFlag(field, value);
    }
    CellChanged(row, field);
    // Counted before the handler runs, so that a Settle called from within it already finds the
    // entry.
    Waiting& waiting = pending_[{row, field}];
    ++waiting.Count;
    waiting.Latest = edit;
    if (edited_) edited_(edit);
}

// Example: a stored false is ticked, then unticked, so two edits wait. The first is stored:
// stored_ becomes true, one edit is left and the row still shows false. The second fails: stored_
// stays true, none is left, and the row goes back to showing true.
void PeopleModel::Settle(const Edit& edit, bool stored) {
    // edit.Row is only a hint here, because a Reset may have moved the person since the edit was
    // made.
    const int row = RowOfPerson(edit.Id, edit.Row);
    if (row < 0) return;  // gone from the list
    const auto pending = pending_.find({row, edit.Field});
    if (pending == pending_.end()) return;
    PersonRow& keep = stored_[static_cast<std::size_t>(row)];
    if (stored) {
        if (edit.Field == PersonField::Group)
            keep.GroupIndex = groups_.IndexOf(edit.GroupId);
        else
            keep.SetFlag(edit.Field, edit.Value);
    }
    // While a later edit of the same setting waits, the row keeps showing that one instead of
    // flickering back to an earlier value.
    if (--pending->second.Count > 0) return;
    pending_.erase(pending);
    PersonRow& shown = rows_[static_cast<std::size_t>(row)];
    // Told only when it shows another value: a save that stored what the row shows changes nothing.
    if (edit.Field == PersonField::Group) {
        if (shown.GroupIndex == keep.GroupIndex) return;
        shown.GroupIndex = keep.GroupIndex;
    } else {
        if (shown.Flag(edit.Field) == keep.Flag(edit.Field)) return;
        shown.SetFlag(edit.Field, keep.Flag(edit.Field));
    }
    CellChanged(row, edit.Field);
}

// Looks at the hint first, which is right as long as the list has not changed; otherwise it
// searches all rows. A hint past the end of a shorter list is allowed.
int PeopleModel::RowOfPerson(const Guid& id, int hint) const {
    if (hint >= 0 && hint < static_cast<int>(rows_.size()) && rows_[static_cast<std::size_t>(hint)].Id == id)
        return hint;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Id == id) return static_cast<int>(i);
    return -1;
}

int PeopleModel::ListRowOf(int row) const {
    return row >= 0 && row < static_cast<int>(listRowOf_.size()) ? listRowOf_[static_cast<std::size_t>(row)]
                                                                 : -1;
}

void PeopleModel::CellChanged(int row, PersonField field) {
    const int listRow = ListRowOf(row);
    // A hidden row needs no signal: its new value is in rows_ and is read when Show brings it
    // back.
    if (listRow < 0) return;
    // The one cell, with what it changed: a screen reader is told of that cell alone.
    const int column = field == PersonField::Group ? Group : Host + static_cast<int>(field);
    const QModelIndex cell = index(listRow, column);
    if (field == PersonField::Group)
        Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole, Qt::AccessibleTextRole});
    else
        Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole, Qt::AccessibleTextRole});
}

void PeopleModel::SetRemoving(int row, bool removing) {
    if (row < 0 || row >= static_cast<int>(removing_.size())) return;
    removing_[static_cast<std::size_t>(row)] = removing;
    const int listRow = ListRowOf(row);
    if (listRow >= 0) Q_EMIT dataChanged(index(listRow, Remove), index(listRow, Remove));
}

bool PeopleModel::IsRemoving(int row) const { return removing_[static_cast<std::size_t>(row)]; }

// Every column without a tick gives Group, Name and Remove too, so callers check the column first.
PersonField PeopleModel::FieldOf(int column) {
    switch (column) {
        case Host:
            return PersonField::CanHost;
        case Technician:
            return PersonField::Technician;
        case Conductor:
            return PersonField::Conductor;
        case PublicWitnessing:
            return PersonField::PublicWitnessing;
        default:
            return PersonField::Group;
    }
}

// Turns over the value on screen, so a second toggle goes back even while the first save still
// runs.
void PeopleModel::Toggle(const QModelIndex& index) {
    if (!index.isValid() || !IsTickColumn(index.column())) return;
    const int row = RowAtListRow(index.row());
    const PersonField field = FieldOf(index.column());
    Change(row, field, !rows_[static_cast<std::size_t>(row)].Flag(field), -1);
}

void PeopleModel::ChooseGroup(const QModelIndex& index, int groupIndex) {
    if (!index.isValid() || index.column() != Group) return;
    // The `true` has no meaning for a group: Settle and Reset read only the id from such an edit.
    Change(RowAtListRow(index.row()), PersonField::Group, true, groupIndex);
}

// Removes nothing itself: the handler gets the row of all rows, and the number of rows changes
// only with a Reset.
void PeopleModel::AskRemove(const QModelIndex& index) {
    if (!index.isValid() || index.column() != Remove) return;
    const int row = RowAtListRow(index.row());
    if (!IsRemoving(row) && remove_) remove_(row);
}

int PeopleModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ShownCount(); }

int PeopleModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PeopleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= ShownCount()) return {};
    const PersonRow& row = rows_[shown_[static_cast<std::size_t>(index.row())]];
    const int column = index.column();
    if (IsTickColumn(column)) {
        if (role == Qt::CheckStateRole) return row.Flag(FieldOf(column)) ? Qt::Checked : Qt::Unchecked;
        // The role with its state: a reader speaks a cell's text, not its checked state.
        if (role == Qt::AccessibleTextRole)
            return ToQString(kRoles[static_cast<std::size_t>(column - Host)]) +
                   (row.Flag(FieldOf(column)) ? kTickedSpoken : kNotTickedSpoken);
        return {};
    }
    switch (column) {
        case Name:
            if (role == Qt::DisplayRole) return QString::fromStdString(row.NameLabel());
            break;
        case Address:
            if (role == Qt::DisplayRole) return QString::fromStdString(row.Address);
            break;
        case Group:
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                return QString::fromStdString(groups_.NameOf(groups_.IdAt(row.GroupIndex)));
            // The same number that ChooseGroup takes, an index into the catalog's groups.
            if (role == Qt::EditRole) return row.GroupIndex;
            break;
        case Remove:
            if (role == Qt::DisplayRole) return kRemoveGlyph;
            if (role == Qt::AccessibleTextRole) return QStringLiteral("Remove");
            break;
        default:
            break;
    }
    return {};
}

QVariant PeopleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The rows' headings are not shown: a screen reader names each row by its person.
    if (orientation == Qt::Vertical)
        return role == Qt::AccessibleTextRole && section >= 0 && section < ShownCount()
                   ? data(index(section, Name), Qt::DisplayRole)
                   : QVariant();
    if (section < 0 || section >= ColumnCount) return {};
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(IsTickColumn(section) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    switch (section) {
        case Name:
            return kNameHeading;
        case Address:
            return kAddressHeading;
        case Group:
            return kGroupHeading;
        case Remove:  // the buttons say what they do; the heading shows none
            return role == Qt::AccessibleTextRole ? QStringLiteral("Remove") : QVariant();
        // Only the tick columns, 3 to 6, get here, so the index stays within 0 to 3.
        default:
            return ToQString(kRoles[static_cast<std::size_t>(section - Host)]);
    }
}

Qt::ItemFlags PeopleModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The address takes no focus: the keyboard moves between the name and the controls of the rows.
    if (index.column() == Address) return Qt::NoItemFlags;
    // Selectable is what makes the cell focusable to assistive technology; the list selects nothing.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsTickColumn(index.column())) flags |= Qt::ItemIsUserCheckable;
    if (index.column() == Group) flags |= Qt::ItemIsEditable;  // its drop-down is the cell's editor
    // Only the enabled flag is taken away; AskRemove checks the mark again for calls that do not
    // look at the flags.
    if (index.column() == Remove && IsRemoving(RowAtListRow(index.row()))) flags &= ~Qt::ItemIsEnabled;
    return flags;
}

}  // namespace tavrel::app::people
