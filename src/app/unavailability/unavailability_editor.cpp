/*
 * Builds the form for a person's unavailability, with a person, a start date, an end date and a
 * reason, and turns it into an EditResult. CheckInput is the one judge of the input: Recheck runs
 * it as the fields change, and Validate runs it again before it fills result_. The person box and
 * people_ share one order, which links a chosen row to its person.
 */
#include "app/unavailability/unavailability_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/person_box.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/date_field.h"
#include "app/widgets/page_style.h"
#include "core/scheduling/page_rules.h"
#include "core/scheduling/unavailability_rows.h"

namespace tavrel::app::unavailability {

using widgets::PlainLabel;
using widgets::ToQString;

UnavailabilityEditPage::UnavailabilityEditPage(std::vector<core::entities::Person> people, Date today,
                                               QWidget* parent)
    : EditorDialog(kTitle, parent),
      people_(std::move(people)),
      person_(new dialogs::PersonBox),
      start_(new widgets::DateField(today, today)),
      end_(new widgets::DateField(today, today)),
      reason_(new QLineEdit) {
    person_->setObjectName(QStringLiteral("personPicker"));
    person_->Entry()->setObjectName(QStringLiteral("personEntry"));
    person_->SetPlaceholder(kPersonPrompt);
    QStringList names;
    // A person without a display name still gets an empty row; skipping it would shift the later
    // rows, and the form would save the wrong person's Id.
    for (const auto& p : people_) names << ToQString(p.DisplayName.value_or(""));
    person_->SetNames(names);
    start_->setObjectName(QStringLiteral("startPicker"));
    end_->setObjectName(QStringLiteral("endPicker"));
    reason_->setObjectName(QStringLiteral("reasonEntry"));
    reason_->setPlaceholderText(kReasonPlaceholder);

    QVBoxLayout* stack = Stack();
    QLabel* personCaption = PlainLabel(kPersonText, 13, this);
    widgets::NameByCaption(personCaption, person_->Entry());
    stack->addWidget(personCaption);
    stack->addWidget(person_);
    stack->addWidget(CaptionRow(kStartText, 110, start_));
    stack->addWidget(CaptionRow(kEndText, 110, end_));
    auto* reasonCaption = PlainLabel(kReasonText, 13, this);
    reasonCaption->setContentsMargins(0, 6, 0, 0);
    widgets::NameByCaption(reasonCaption, reason_);
    stack->addWidget(reasonCaption);
    stack->addWidget(reason_);
    AddButtons(widgets::kSaveText);
    KeepErrorLines(2);  // a refused date's message runs to two lines at the form's width
    // Set after the fields are laid out and the buttons added, because setTabOrder works on
    // widgets of the same window.
    setTabOrder(person_, start_);
    setTabOrder(start_, end_);
    setTabOrder(end_, reason_);
    setTabOrder(reason_, CancelButton());
    setTabOrder(CancelButton(), ConfirmButton());
    SetWidth(480);
    person_->setFocus();  // the form opens for typing a name
    // Connected last, so filling the form above sets off no check. The reason has no connection
    // because CheckInput does not look at it.
    connect(start_, &QLineEdit::textChanged, this, [this] { Recheck(); });
    connect(end_, &QLineEdit::textChanged, this, [this] { Recheck(); });
    connect(person_, &dialogs::PersonBox::SelectedIndexChanged, this, [this] { Recheck(); });
}

// Gives the first problem found, or nothing. Both dates must parse before the person and the range
// are judged, so a mistyped start date is named even when no person is chosen.
std::optional<std::string> UnavailabilityEditPage::CheckInput() const {
    const std::optional<Date> start = start_->Value(), end = end_->Value();
    if (!start)
        return core::scheduling::InvalidDateText(kStartText.toStdString(), start_->text().toStdString());
    // The message carries the text as typed, since there is no date to show.
    if (!end) return core::scheduling::InvalidDateText(kEndText.toStdString(), end_->text().toStdString());
    return core::scheduling::CheckUnavailabilityInput(person_->SelectedIndex(),
                                                      static_cast<int>(people_.size()), *start, *end);
}

bool UnavailabilityEditPage::Validate() {
    if (auto error = CheckInput()) {
        Refuse(ToQString(*error));
        return false;
    }
    // Rests on CheckUnavailabilityInput refusing an index outside the list: with three people, 0
    // to 2 are valid, and a -1 for no choice would turn into a huge number in this cast.
    const auto index = static_cast<std::size_t>(person_->SelectedIndex());
    // Both dates can be dereferenced here because CheckInput returned an error for a missing one.
    result_ = EditResult{people_[index].Id, *start_->Value(), *end_->Value(), reason_->text().toStdString()};
    return true;
}

// An empty refusal is passed on as well, so FollowInput also hears when the input has become
// valid. Unlike Validate, this leaves result_ alone.
void UnavailabilityEditPage::Recheck() {
    std::optional<QString> refusal;
    if (auto error = CheckInput()) refusal = ToQString(*error);
    FollowInput(refusal);
}

}  // namespace tavrel::app::unavailability
