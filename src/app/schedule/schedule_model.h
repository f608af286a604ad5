#pragma once
// The schedule list's items: one view per dated row, with the three role labels that an edit changes in place,
// and the table model that shows them in six columns (a notice fills the first and is spanned over all six).
#include <QAbstractTableModel>
#include <QFont>
#include <QColor>

#include <array>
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
    // What stands against the person shown in the role (0 conductor, 1 host, 2 technician); empty for none.
    const std::string& Warning(int role) const { return warnings_[static_cast<std::size_t>(role)]; }
    // Sets the three labels and their warnings; true for each role whose label or warning changed.
    std::array<bool, 3> Apply(std::string conductor, std::string host, std::string technician,
                              std::array<std::string, 3> warnings = {});

private:
    core::scheduling::ScheduleRow row_;
    std::string conductor_;
    std::string host_;
    std::string technician_;
    std::array<std::string, 3> warnings_;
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
    void Apply(int row, std::string conductor, std::string host, std::string technician,
               std::array<std::string, 3> warnings = {});
    // The mark before a role's name that has a warning; the warning is the cell's tool tip and is spoken.
    static inline const QString kWarningMark = QStringLiteral("\u26A0 ");
    // The font of a cell: a notice's italic, the next meeting's date bold.
    static QFont CellFont(int column, bool notice, bool bold);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The warning against the role's person in the cell, empty for none or another column.
    QString WarningOf(const QModelIndex& index) const;
    static const std::string& RoleLabel(const ScheduleRowView& v, int column);
    static QString Marked(const ScheduleRowView& v, int role, const std::string& label);
    std::vector<ScheduleRowView> rows_;
    int next_ = -1;
};

}  // namespace tavrel::app::schedule
