#pragma once
// The open group's members for the groups page's member list: a row per member with the name (the idle
// marker with it) and the roles that apply, in the order of the load.
#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "core/people/groups.h"

namespace tavrel::app::groups {

class MemberModel final : public QAbstractListModel {
public:
    static constexpr int kRolesRole = Qt::UserRole;  // the roles' text, empty when none applies

    explicit MemberModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // The members anew, in one reset.
    void Reset(const std::vector<core::people::MemberRow>& members);
    const std::vector<QString>& Names() const { return names_; }
    const std::vector<QString>& Roles() const { return roles_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<QString> names_;
    std::vector<QString> roles_;
};

}  // namespace tavrel::app::groups
