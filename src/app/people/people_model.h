#pragma once
// The people list's model: every row of the latest load with the values it shows and those the store holds,
// the rows that the search shows, in order, and the eight columns of the list with their headings. A change
// the user makes in a row (a tick, a group) shows at once and goes to the page's handler, which saves it;
// once its save has ended the row shows what the store holds.
#include <QAbstractTableModel>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/guid.h"
#include "core/people/person_row.h"

namespace tavrel::app::people {

class PeopleModel final : public QAbstractTableModel {
public:
    enum Column { Name, Address, Group, Host, Technician, Conductor, PublicWitnessing, Remove, ColumnCount };
    // A setting changed by the user in a row, shown, and waiting for its save.
    struct Edit {
        int Row = 0;  // of all rows of the list it was made in
        Guid Id;
        core::people::PersonField Field = core::people::PersonField::Group;
        bool Value = false;           // a tick's
        std::optional<Guid> GroupId;  // the group chosen; none for no group
    };
    using EditHandler = std::function<void(const Edit& edit)>;
    using RemoveHandler = std::function<void(int row)>;

    explicit PeopleModel(QObject* parent = nullptr);

    void SetHandlers(EditHandler edited, RemoveHandler remove);
    // A new list, as stored, every row shown. A row whose edit still waits for its save (queued after the
    // list was read) shows the edit, until its save has ended.
    void Reset(std::vector<core::people::PersonRow> rows, core::people::GroupCatalog groups);
    // The groups anew: every row keeps its group, or shows none when its group is gone.
    void SetGroups(core::people::GroupCatalog groups);
    // The rows to show, as indexes into all rows. A row still shown keeps its cells' persistent indexes (the
    // current cell, an open group drop-down's).
    void Show(std::vector<std::size_t> rows);
    // An edit's save has ended, stored or not. Once the person's last edit of that setting has ended their
    // row shows what the store holds, in the list it was made in or a later one.
    void Settle(const Edit& edit, bool stored);
    // Counts the lists: a new one on every Reset.
    int Generation() const { return generation_; }

    const std::vector<core::people::PersonRow>& Rows() const { return rows_; }
    const core::people::GroupCatalog& Groups() const { return groups_; }
    int ShownCount() const { return static_cast<int>(shown_.size()); }
    // The row of all rows that the list shows at `listRow`.
    int RowAtListRow(int listRow) const {
        return static_cast<int>(shown_[static_cast<std::size_t>(listRow)]);
    }
    // Where the list shows the row, or -1 while the search hides it.
    int ListRowOf(int row) const;
    // A row whose removal is under way: its button does nothing meanwhile.
    void SetRemoving(int row, bool removing);
    bool IsRemoving(int row) const;

    // The setting a tick column holds.
    static core::people::PersonField FieldOf(int column);
    static bool IsTickColumn(int column) { return column >= Host && column <= PublicWitnessing; }

    // What the user does in a cell: a tick, a group chosen, a removal asked for.
    void Toggle(const QModelIndex& index);
    void ChooseGroup(const QModelIndex& index, int groupIndex);
    void AskRemove(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The edits of a setting of a row whose saves run, and the latest of them.
    struct Waiting {
        int Count = 0;
        Edit Latest;
    };
    void Change(int row, core::people::PersonField field, bool value, int groupIndex);
    // The cell of the row that shows the setting has changed.
    void CellChanged(int row, core::people::PersonField field);
    // The row of all rows that shows the person, or -1; `hint` is where it stood in an earlier list.
    int RowOfPerson(const Guid& id, int hint) const;

    std::vector<core::people::PersonRow> rows_;    // as shown
    std::vector<core::people::PersonRow> stored_;  // as the store holds them, as far as the saves tell
    core::people::GroupCatalog groups_ = core::people::GroupCatalog::Empty();
    std::vector<std::size_t> shown_;
    std::vector<int> listRowOf_;  // per row of all rows, -1 while hidden
    std::vector<bool> removing_;
    std::map<std::pair<int, core::people::PersonField>, Waiting> pending_;
    int generation_ = 0;
    EditHandler edited_;
    RemoveHandler remove_;
};

}  // namespace tavrel::app::people
