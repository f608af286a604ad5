#include "app/schedule/schedule_model.h"

#include <QFont>

#include "app/widgets/page_style.h"

namespace tavrel::app::schedule {

using widgets::ToQString;

ScheduleRowView::ScheduleRowView(core::scheduling::ScheduleRow row)
    : row_(std::move(row)), conductor_(row_.Conductor), host_(row_.Host), technician_(row_.Technician) {}

std::optional<QColor> ScheduleRowView::RowBackground() const {
    if (row_.IsCoVisitNotice) return widgets::kNoticeRowColor;
    if (row_.IsNext) return widgets::kNextRowColor;
    return std::nullopt;
}

std::array<bool, 3> ScheduleRowView::Apply(std::string conductor, std::string host, std::string technician) {
    auto set = [](std::string& field, std::string& value) {
        if (field == value) return false;
        field = std::move(value);
        return true;
    };
    return {set(conductor_, conductor), set(host_, host), set(technician_, technician)};
}

void ScheduleModel::Reset(std::vector<core::scheduling::ScheduleRow> rows) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    next_ = -1;
    for (auto& r : rows) {
        if (r.IsNext) next_ = static_cast<int>(rows_.size());
        rows_.emplace_back(std::move(r));
    }
    endResetModel();
}

int ScheduleModel::FindMeeting(tavrel::Date date, TimeOfDay startTime) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& r = rows_[i].Row();
        if (!r.IsCoVisitNotice && r.Date == date && r.StartTime == startTime) return static_cast<int>(i);
    }
    return -1;
}

void ScheduleModel::Apply(int row, std::string conductor, std::string host, std::string technician) {
    if (row < 0 || row >= Count()) return;
    auto changed = rows_[static_cast<std::size_t>(row)].Apply(std::move(conductor), std::move(host),
                                                              std::move(technician));
    for (int i = 0; i < 3; ++i)
        if (changed[static_cast<std::size_t>(i)]) Q_EMIT dataChanged(index(row, Conductor + i), index(row, Conductor + i));
}

int ScheduleModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int ScheduleModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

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
            if (r.IsCoVisitNotice) return column == Date ? ToQString(r.CoVisitMessage.value_or("")) : QVariant();
            switch (column) {
                case Date: return ToQString(r.DateLabel);
                case Time: return ToQString(r.TimeLabel);
                case Groups: return ToQString(r.Groups);
                case Conductor: return ToQString(v.Conductor());
                case Host: return ToQString(v.Host());
                case Technician: return ToQString(v.Technician());
                default: return {};
            }
        case Qt::AccessibleTextRole: {
            // A cell that shows only the dash of nobody says so, rather than the dash's name.
            const QString shown = data(index, Qt::DisplayRole).toString();
            if (shown.trimmed() == QStringLiteral("\u2014"))
                return column == Groups ? QStringLiteral("No groups") : QStringLiteral("Nobody");
            return {};
        }
        case Qt::BackgroundRole:
            if (auto c = v.RowBackground()) return *c;
            return {};
        case Qt::FontRole: return CellFont(column, r.IsCoVisitNotice, column == Date && v.DateIsBold());
        case Qt::ForegroundRole: {
            const bool dark = widgets::IsDarkTheme();
            if (r.IsCoVisitNotice) return widgets::kNoticeTextPair.For(dark);
            return (column == Groups ? widgets::SecondaryTextPair() : widgets::PrimaryTextPair()).For(dark);
        }
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
    }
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
