/*
 * Holds the schedule's rows and answers the table view's questions about them. Reset replaces all
 * rows after a load, while Apply changes the role labels and warnings of one row and reports just
 * the cells that differ. Texts, fonts and colours are worked out in data on request, not stored.
 * The role columns stand side by side, so a role's index 0 to 2 and its column differ by Conductor
 * throughout.
 */
#include "app/schedule/schedule_model.h"

#include <QFont>

#include "app/widgets/page_style.h"

namespace tavrel::app::schedule {

using widgets::ToQString;

// The labels are copied from row_, not from the parameter, which has been moved from by then.
// Later edits change only these copies: Row() keeps the labels as loaded, so read current names
// through Conductor(), Host() and Technician().
ScheduleRowView::ScheduleRowView(core::scheduling::ScheduleRow row)
    : row_(std::move(row)),
      conductor_(row_.Conductor),
      host_(row_.Host),
      technician_(row_.Technician),
      warnings_{row_.ConductorWarning, row_.HostWarning, row_.TechnicianWarning} {}

// A notice wins over the next-row mark when a row has both.
std::optional<QColor> ScheduleRowView::RowBackground() const {
    if (row_.IsCoVisitNotice) return widgets::kNoticeRowColor;
    if (row_.IsNext) return widgets::kNextRowColor;
    return std::nullopt;
}

std::array<bool, 3> ScheduleRowView::Apply(std::string conductor, std::string host, std::string technician,
                                           std::array<std::string, 3> warnings) {
    // Moves the value in only when it differs and tells whether it did.
    auto set = [](std::string& field, std::string& value) {
        if (field == value) return false;
        field = std::move(value);
        return true;
    };
    std::array<bool, 3> changed{set(conductor_, conductor), set(host_, host), set(technician_, technician)};
    // The call to set stands left of the || on purpose: the other way round, a role whose label
    // had changed would skip it and keep its old warning.
    for (std::size_t i = 0; i < 3; ++i) changed[i] = set(warnings_[i], warnings[i]) || changed[i];
    return changed;
}

void ScheduleModel::Reset(std::vector<core::scheduling::ScheduleRow> rows) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    // Stays -1 when no row is marked next.
    next_ = -1;
    for (auto& r : rows) {
        // The size before the append is the index this row is about to get. The mark is read
        // before the row is moved away; if several rows had it, the last would count.
        if (r.IsNext) next_ = static_cast<int>(rows_.size());
        rows_.emplace_back(std::move(r));
    }
    endResetModel();
}

// Notices are passed over even when their date and time match, so the result can be edited as a
// meeting.
int ScheduleModel::FindMeeting(tavrel::Date date, TimeOfDay startTime) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& r = rows_[i].Row();
        if (!r.IsCoVisitNotice && r.Date == date && r.StartTime == startTime) return static_cast<int>(i);
    }
    return -1;
}

void ScheduleModel::Apply(int row, std::string conductor, std::string host, std::string technician,
                          std::array<std::string, 3> warnings) {
    // Takes in the -1 of FindMeeting: a slot that is no longer listed changes nothing.
    if (row < 0 || row >= Count()) return;
    auto changed = rows_[static_cast<std::size_t>(row)].Apply(std::move(conductor), std::move(host),
                                                              std::move(technician), std::move(warnings));
    // One signal for each changed role. If only the host differs, changed is {false, true, false}
    // and column 3 + 1 = 4, Host, is repainted.
    for (int i = 0; i < 3; ++i)
        if (changed[static_cast<std::size_t>(i)]) Q_EMIT dataChanged(index(row, Conductor + i), index(row, Conductor + i));
}

// A table has no child rows, so a valid parent gets 0 here and in columnCount.
int ScheduleModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int ScheduleModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Also used by the page to measure the date column, so a change of size or weight here changes
// that width too.
QFont ScheduleModel::CellFont(int column, bool notice, bool bold) {
    QFont f;
    f.setPixelSize(column == Groups && !notice ? 12 : 13);
    f.setItalic(notice);
    f.setBold(bold);
    return f;
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    const ScheduleRowView& v = At(index.row());
    const auto& r = v.Row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            // The message belongs to the first column alone, which the page spans over the row;
            // the other five stay empty.
            if (r.IsCoVisitNotice) return column == Date ? ToQString(r.CoVisitMessage.value_or("")) : QVariant();
            switch (column) {
                case Date: return ToQString(r.DateLabel);
                case Time: return ToQString(r.TimeLabel);
                case Groups: return ToQString(r.Groups);
                case Conductor: return Marked(v, 0, v.Conductor());
                case Host: return Marked(v, 1, v.Host());
                case Technician: return Marked(v, 2, v.Technician());
                default: return {};
            }
        case Qt::AccessibleTextRole: {
            // A cell that shows only the dash of nobody says so, rather than the dash's name.
            const QString shown = data(index, Qt::DisplayRole).toString();
            // A dash with a warning carries the mark before it, so it does not match here and goes
            // on to the warning below.
            if (shown.trimmed() == QStringLiteral("\u2014"))
                return column == Groups ? QStringLiteral("No groups") : QStringLiteral("Nobody");
            // The mark is read as what it stands for: the name, then the warning.
            if (const QString warning = WarningOf(index); !warning.isEmpty())
                return QStringLiteral("%1, warning: %2").arg(ToQString(RoleLabel(v, column)), warning);
            // With nothing returned, Qt's accessibility falls back to the displayed text.
            return {};
        }
        case Qt::ToolTipRole: {
            const QString warning = WarningOf(index);
            return warning.isEmpty() ? QVariant() : QVariant(warning);
        }
        case Qt::BackgroundRole:
            if (auto c = v.RowBackground()) return *c;
            return {};
        case Qt::FontRole: return CellFont(column, r.IsCoVisitNotice, column == Date && v.DateIsBold());
        case Qt::ForegroundRole: {
            const bool dark = widgets::IsDarkTheme();
            // A role with a warning takes the notice's text colour, before the column's usual
            // colour is considered.
            if (r.IsCoVisitNotice || !WarningOf(index).isEmpty()) return widgets::kNoticeTextPair.For(dark);
            return (column == Groups ? widgets::SecondaryTextPair() : widgets::PrimaryTextPair()).For(dark);
        }
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
    }
}

QString ScheduleModel::WarningOf(const QModelIndex& index) const {
    // The column check has to come before the subtraction below, because Warning indexes its array
    // unchecked: Host gives 4 - 3 = 1, but Groups would give -1.
    if (!index.isValid() || index.row() >= Count() || index.column() < Conductor || index.column() > Technician)
        return {};
    const ScheduleRowView& v = At(index.row());
    if (!v.IsOccurrence()) return {};
    return ToQString(v.Warning(index.column() - Conductor));
}

// Every column but Conductor and Host yields the technician, so call it for role columns only;
// data does so after WarningOf has found a warning. The reference points into the view and lasts
// no longer than its label.
const std::string& ScheduleModel::RoleLabel(const ScheduleRowView& v, int column) {
    return column == Conductor ? v.Conductor() : column == Host ? v.Host() : v.Technician();
}

// The mark brings its own trailing space. It is added for display only and never stored, so Apply
// compares bare labels.
QString ScheduleModel::Marked(const ScheduleRowView& v, int role, const std::string& label) {
    if (v.Warning(role).empty()) return ToQString(label);
    return kWarningMark + ToQString(label);
}

QVariant ScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case Date: return QStringLiteral("Date");
        case Time: return QStringLiteral("Time");
        case Groups: return QStringLiteral("Groups");
        case Conductor: return widgets::kConductorText;
        case Host: return widgets::kHostText;
        case Technician: return widgets::kTechnicianText;
        default: return {};
    }
}

}  // namespace tavrel::app::schedule
