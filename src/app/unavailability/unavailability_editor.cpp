#include "app/unavailability/unavailability_editor.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialogs/menu_picker.h"
#include "app/widgets/page_style.h"
#include "core/common/display_formats.h"
#include "core/scheduling/unavailability_rows.h"

namespace tavrel::app::unavailability {

using widgets::PlainLabel;
using widgets::ToQString;

namespace {

QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }

Date FromQDate(const QDate& d, Date fallback) {
    if (!d.isValid() || !Date::IsValid(d.year(), d.month(), d.day())) return fallback;
    return Date(d.year(), d.month(), d.day());
}

QDateEdit* DatePicker(Date today) {
    auto* picker = new QDateEdit(ToQDate(today));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(ToQString(kDateFormat));
    return picker;
}

}  // namespace

UnavailabilityEditPage::UnavailabilityEditPage(std::vector<core::entities::Person> people, Date today,
                                               QWidget* parent)
    : EditorDialog(kTitle, parent),
      people_(std::move(people)),
      today_(today),
      person_(new dialogs::MenuPicker),
      start_(DatePicker(today)),
      end_(DatePicker(today)),
      reason_(new QLineEdit) {
    person_->setObjectName(QStringLiteral("personPicker"));
    person_->SetTitle(kPersonPrompt);
    person_->SetFontSize(14);
    person_->setFlat(true);
    QStringList names;
    for (const auto& p : people_) names << ToQString(p.DisplayName.value_or(""));
    person_->SetItems(names);
    start_->setObjectName(QStringLiteral("startPicker"));
    end_->setObjectName(QStringLiteral("endPicker"));
    reason_->setObjectName(QStringLiteral("reasonEntry"));
    reason_->setPlaceholderText(kReasonPlaceholder);

    QVBoxLayout* stack = Stack();
    stack->addWidget(PlainLabel(kPersonText, 13, this));
    stack->addWidget(widgets::DropdownBox(person_));
    stack->addWidget(CaptionRow(kStartText, 110, start_));
    stack->addWidget(CaptionRow(kEndText, 110, end_));
    auto* reasonCaption = PlainLabel(kReasonText, 13, this);
    reasonCaption->setContentsMargins(0, 6, 0, 0);
    stack->addWidget(reasonCaption);
    stack->addWidget(reason_);
    AddButtons(widgets::kSaveText);
    setTabOrder(person_, start_);
    setTabOrder(start_, end_);
    setTabOrder(end_, reason_);
    setTabOrder(reason_, CancelButton());
    setTabOrder(CancelButton(), ConfirmButton());
    SetWidth(480);
}

bool UnavailabilityEditPage::Validate() {
    const int index = person_->SelectedIndex();
    const Date start = FromQDate(start_->date(), today_);
    const Date end = FromQDate(end_->date(), today_);
    if (auto error = core::scheduling::CheckUnavailabilityInput(index, static_cast<int>(people_.size()), start, end)) {
        Fail(ToQString(*error));
        return false;
    }
    result_ = EditResult{people_[static_cast<std::size_t>(index)].Id, start, end, reason_->text().toStdString()};
    return true;
}

}  // namespace tavrel::app::unavailability
