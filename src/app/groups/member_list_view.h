#pragma once
// The groups page's member list: rows of one height over the member model, painted by the member delegate,
// without selection or focus (a member is only shown here). The names' column is as wide as the group's
// widest name, within the room the roles keep (their widest, or half the row when that is more than half).
#include <QListView>
#include <vector>

#include "app/groups/member_delegate.h"
#include "core/people/groups.h"

namespace tavrel::app::groups {

class MemberModel;

class MemberListView final : public QListView {
public:
    explicit MemberListView(QWidget* parent = nullptr);

    // The members anew; their widest texts are measured once for them.
    void SetMembers(const std::vector<core::people::MemberRow>& members);
    MemberModel* Members() const { return model_; }
    MemberDelegate* Delegate() const { return delegate_; }
    int NameColumn() const;
    // Where the row shows its name and roles at the list's width, and what it shows of them.
    MemberDelegate::Shown Shown(int row) const;

protected:
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The widest name and roles in the current font, then the column from them.
    void MeasureColumns();
    void FitColumn();

    MemberModel* model_;
    MemberDelegate* delegate_;
    int widestName_ = 0;
    int widestRoles_ = 0;
};

}  // namespace tavrel::app::groups
