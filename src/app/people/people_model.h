#pragma once
// The people list's model: every row of the latest load, the rows that the search shows, in order, and the
// eight columns of the list. A change the user makes in a row (a tick, a group) goes to the page's handler,
// which saves it.
#include <QAbstractTableModel>

#include <functional>
#include <vector>

#include "core/people/person_row.h"

namespace tavrel::app::people {

class PeopleModel final : public QAbstractTableModel {
public:
    enum Column { Name, Address, Group, Host, Technician, Conductor, PublicWitnessing, Remove, ColumnCount };
    // A row's setting changed by the user: the row (of all rows), the field, a tick's value or the group's
    // index.
    using ChangeHandler =
        std::function<void(int row, core::people::PersonField field, bool value, int groupIndex)>;
    using RemoveHandler = std::function<void(int row)>;

    explicit PeopleModel(QObject* parent = nullptr);

    void SetHandlers(ChangeHandler changed, RemoveHandler remove);
    // A new list, every row shown.
    void Reset(std::vector<core::people::PersonRow> rows, core::people::GroupCatalog groups);
    // The groups of the drop-downs; the rows' indexes already follow them.
    void SetGroups(core::people::GroupCatalog groups);
    // The rows to show, as indexes into all rows.
    void Show(std::vector<std::size_t> rows);

    const std::vector<core::people::PersonRow>& Rows() const { return rows_; }
    core::people::PersonRow& RowAt(int row) { return rows_[static_cast<std::size_t>(row)]; }
    const core::people::GroupCatalog& Groups() const { return groups_; }
    // Repaints the row's cells after its values changed.
    void RowChanged(int row);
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
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<core::people::PersonRow> rows_;
    core::people::GroupCatalog groups_ = core::people::GroupCatalog::Empty();
    std::vector<std::size_t> shown_;
    std::vector<int> listRowOf_;  // per row of all rows, -1 while hidden
    std::vector<bool> removing_;
    ChangeHandler changed_;
    RemoveHandler remove_;
};

}  // namespace tavrel::app::people
