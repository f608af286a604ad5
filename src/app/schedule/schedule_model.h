#pragma once
// The schedule list's items: one view per dated row, with the three role labels that an edit changes in place,
// and the table model that shows them in six columns (a notice fills the first and is spanned over all six).
#include <QAbstractTableModel>
#include <QFont>
#include <QColor>

#include <optional>
#include <string>
#include <vector>

#include "core/scheduling/schedule_row.h"

namespace tavrel::app::schedule {

class ScheduleRowView {
public:
    explicit ScheduleRowView(core::scheduling::ScheduleRow row);

    const core::scheduling::ScheduleRow& Row() const { return row_; }
    bool IsOccurrence() const { return !row_.IsCoVisitNotice; }
    const std::string& Conductor() const { return conductor_; }
    const std::string& Host() const { return host_; }
    const std::string& Technician() const { return technician_; }
    // The notice colour, the next-row colour, or none (transparent).
    std::optional<QColor> RowBackground() const;
    bool DateIsBold() const { return row_.IsNext; }
    // Sets the three labels; true for each one that changed (conductor, host, technician).
    std::array<bool, 3> Apply(std::string conductor, std::string host, std::string technician);

private:
    core::scheduling::ScheduleRow row_;
    std::string conductor_;
    std::string host_;
    std::string technician_;
};

class ScheduleModel final : public QAbstractTableModel {
public:
    enum Column { Date, Time, Groups, Conductor, Host, Technician, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void Reset(std::vector<core::scheduling::ScheduleRow> rows);
    const ScheduleRowView& At(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int Count() const { return static_cast<int>(rows_.size()); }
    // The meeting row of the slot, or -1.
    int FindMeeting(tavrel::Date date, TimeOfDay startTime) const;
    // The row marked next, or -1.
    int NextRow() const { return next_; }
    void Apply(int row, std::string conductor, std::string host, std::string technician);
    // The font of a cell: a notice's italic, the next meeting's date bold.
    static QFont CellFont(int column, bool notice, bool bold);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ScheduleRowView> rows_;
    int next_ = -1;
};

}  // namespace tavrel::app::schedule
