#include "app/schedule/auto_assign_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/widgets/drop_down.h"
#include "app/widgets/page_style.h"
#include "core/scheduling/auto_assign_runner.h"
#include "core/scheduling/page_rules.h"

namespace tavrel::app::schedule {

using widgets::PlainLabel;
using widgets::ToQString;
namespace rules = core::scheduling;

AutoAssignPage::AutoAssignPage(int conductors, int hosts, int technicians, std::optional<Date> month, Date today,
                               QWidget* parent)
    : EditorDialog(kTitle, parent),
      months_(rules::AutoAssignMonths(today)),
      monthPicker_(new widgets::DropDown),
      conductor_(new QCheckBox),
      host_(new QCheckBox),
      technician_(new QCheckBox),
      keepExisting_(new QCheckBox),
      pools_{conductors, hosts, technicians} {
    QStringList labels;
    for (Date m : months_) labels << ToQString(rules::AutoAssignRunner::MonthLabel(m));
    monthPicker_->SetTitle(kMonthText);
    monthPicker_->setAccessibleName(kMonthText);  // as its caption says
    monthPicker_->SetItems(labels, rules::PreselectedMonthIndex(months_, month));
    monthPicker_->setFixedHeight(38);

    QVBoxLayout* stack = Stack();
    auto* intro = PlainLabel(kIntroText, 12, this);
    intro->setWordWrap(true);
    stack->addWidget(intro);

    QWidget* monthRow = CaptionRow(kMonthText, 150, monthPicker_);
    // The caption names the drop-down to a screen reader on the desktop, which reads the box's own name as
    // its value.
    if (auto* caption = monthRow->findChild<QLabel*>()) caption->setBuddy(monthPicker_);
    stack->addWidget(monthRow);

    auto* roles = PlainLabel(kRolesText, 13, this);
    roles->setContentsMargins(0, 8, 0, 0);
    stack->addWidget(roles);
    struct RoleBox {
        QCheckBox* box;
        const QString& caption;
        int count;
    };
    for (const RoleBox& r : {RoleBox{conductor_, widgets::kConductorText, conductors},
                             RoleBox{host_, widgets::kHostText, hosts},
                             RoleBox{technician_, widgets::kTechnicianText, technicians}}) {
        r.box->setChecked(r.count > 0);
        r.box->setEnabled(r.count > 0);
        stack->addWidget(CheckRow(ToQString(rules::RoleCaptionWithPool(r.caption.toStdString(), r.count)), r.box));
    }
    keepExisting_->setChecked(true);
    stack->addWidget(CheckRow(kKeepExistingText, keepExisting_));
    auto* explanation = PlainLabel(kExplanationText, 11, this);
    explanation->setWordWrap(true);
    stack->addWidget(explanation);
    AddButtons(kConfirmText);
    KeepErrorLines(2);  // the longer refusal, that nobody has a role yet, runs to two lines
    SetWidth(520);
    for (QCheckBox* box : {conductor_, host_, technician_})
        connect(box, &QCheckBox::toggled, this, [this] { FollowInput(CheckRoles()); });
}

std::optional<QString> AutoAssignPage::CheckRoles() const {
    auto error = rules::CheckAutoAssignRoles(conductor_->isChecked(), host_->isChecked(),
                                             technician_->isChecked(), pools_[0], pools_[1], pools_[2]);
    if (!error) return std::nullopt;
    return ToQString(*error);
}

// The caption is the box's own label: disabled, it greys with the box's outline, and a click on it ticks the
// box.
QWidget* AutoAssignPage::CheckRow(const QString& caption, QCheckBox* box) {
    box->setParent(this);
    box->setText(caption);
    QFont font = box->font();
    font.setPixelSize(13);
    box->setFont(font);
    // As wide as its indicator and caption, the caption a grid spacing from the indicator.
    box->setStyleSheet(QStringLiteral("QCheckBox{min-width:0px;spacing:8px;}"));
    box->setSizePolicy(QSizePolicy::Maximum, box->sizePolicy().verticalPolicy());
    return box;
}

bool AutoAssignPage::Validate() {
    if (auto refusal = CheckRoles()) {
        Refuse(*refusal);
        return false;
    }
    options_ = rules::AutoAssignOptions(rules::MonthAtIndex(months_, monthPicker_->currentIndex()),
                                        conductor_->isChecked(), host_->isChecked(), technician_->isChecked(),
                                        keepExisting_->isChecked());
    return true;
}

}  // namespace tavrel::app::schedule
