#include "app/groups/member_model.h"

namespace tavrel::app::groups {

void MemberModel::Reset(const std::vector<core::people::MemberRow>& members) {
    beginResetModel();
    names_.clear();
    roles_.clear();
    names_.reserve(members.size());
    roles_.reserve(members.size());
    for (const auto& m : members) {
        names_.push_back(QString::fromStdString(m.Name));
        roles_.push_back(QString::fromStdString(m.Roles));
    }
    endResetModel();
}

int MemberModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant MemberModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole) return names_[row];
    if (role == kRolesRole) return roles_[row];
    // A screen reader says the row as it shows: the name, then the roles.
    if (role == Qt::AccessibleTextRole)
        return roles_[row].isEmpty() ? names_[row] : names_[row] + QStringLiteral(", ") + roles_[row];
    return {};
}

// A member's row is shown only: it is neither chosen nor edited here (a person's group is chosen on the
// people page).
Qt::ItemFlags MemberModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace tavrel::app::groups
