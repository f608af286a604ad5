/*
 * Shows one meeting's roles, combined flag and note, and lets the user change them without writing
 * to the schedule. The constructor copies the occurrence's values into members and builds one row
 * per role. Pick opens the person chooser and stores its answer in those members, and
 * RefreshValues then renews the names, warnings and spoken texts from them. The note is the
 * exception: it lives only in its text box until Result reads it and puts everything together as a
 * new occurrence.
 */
#include "app/schedule/occurrence_editor.h"

#include <QCheckBox>
#include <QListWidget>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <set>
#include <tuple>

#include "app/dialogs/person_picker.h"
#include "app/schedule/schedule_model.h"
#include "app/widgets/selectable_row.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/page_style.h"
#include "app/widgets/plain_text.h"
#include "core/common/display_formats.h"
#include "core/scheduling/page_rules.h"

namespace tavrel::app::schedule {

using core::scheduling::Occurrence;
using widgets::PlainLabel;
using widgets::ToQString;

namespace {

// One line, cut at its end with an ellipsis at whatever width the row gives it, shown whole as its tooltip.
widgets::ElidedLabel* MakeValueLabel() {
    // Made without a parent: RoleRow hands the label to its row, which owns it from then on.
    auto* label = new widgets::ElidedLabel;
    QFont f = label->font();
    f.setPixelSize(15);
    label->setFont(f);
    label->setMinimumWidth(80);
    return label;
}


}  // namespace

// The title may read row although row_ takes it over by move: the base class is initialised before
// the members. The schedule is held by reference, so it has to outlive the editor.
OccurrenceEditPage::OccurrenceEditPage(const core::scheduling::FieldServiceSchedule& schedule,
                                       core::scheduling::ScheduleRow row, const Occurrence& occurrence,
                                       QWidget* parent)
    : EditorDialog(ToQString(row.DateLabel + std::string(kDateDaySeparator) + row.TimeLabel),
                   parent),
      schedule_(schedule),
      row_(std::move(row)),
      conductorId_(occurrence.ConductorId),
      hostId_(occurrence.HostId),
      hostIsKingdomHall_(occurrence.HostIsKingdomHall),
      technicianId_(occurrence.TechnicianId),
      combinedValue_(occurrence.Combined),
      conductorValue_(MakeValueLabel()),
      hostValue_(MakeValueLabel()),
      technicianValue_(MakeValueLabel()),
      groupsLabel_(PlainLabel(QString(), 12)),
      combined_(new QCheckBox),
      note_(new QPlainTextEdit) {
    groupsLabel_->setObjectName(QStringLiteral("groupsLabel"));
    groupsLabel_->setWordWrap(true);
    combined_->setObjectName(QStringLiteral("combinedSwitch"));
    // Ticked before the handler is connected, so the starting value does not run it; the
    // constructor fills the groups text itself at its end.
    combined_->setChecked(combinedValue_);
    // The flag changes the groups text at once and the people offered at the next Pick. People
    // already chosen stay as they are.
    connect(combined_, &QCheckBox::toggled, this, [this](bool on) {
        combinedValue_ = on;
        RefreshGroupsLabel();
    });
    note_->setObjectName(QStringLiteral("noteEditor"));
    note_->setFixedHeight(70);
    note_->setPlaceholderText(kNotePlaceholder);
    // Tab moves on from the note instead of typing a tab character into it, so the buttons after
    // it can be reached from the keyboard.
    note_->setTabChangesFocus(true);
    note_->setPlainText(ToQString(occurrence.Note.value_or("")));
    QFont noteFont = note_->font();
    noteFont.setPixelSize(13);
    note_->setFont(noteFont);

    QVBoxLayout* stack = Stack();
    stack->addWidget(groupsLabel_);
    // RoleRow also creates the button and stores it through the reference it is given. The three
    // calls must therefore come before the tab order and RefreshValues, which use those pointers
    // while they would still be null.
    stack->addWidget(RoleRow(widgets::kConductorText, conductorValue_, conductorPick_, Role::Conductor));
    stack->addWidget(RoleRow(widgets::kHostText, hostValue_, hostPick_, Role::Host));
    stack->addWidget(RoleRow(widgets::kTechnicianText, technicianValue_, technicianPick_, Role::Technician));

    auto* combinedRow = new QWidget(this);
    auto* combinedGrid = new QGridLayout(combinedRow);
    combinedGrid->setContentsMargins(0, 6, 0, 0);
    combinedGrid->setHorizontalSpacing(12);
    auto* captions = new QVBoxLayout;
    captions->setSpacing(2);
    QLabel* combinedCaption = PlainLabel(kCombinedText, 13, combinedRow);
    captions->addWidget(combinedCaption);
    auto* explanation = PlainLabel(kCombinedExplanation, 11, combinedRow);
    // The tick has no text of its own: its caption names it and the explanation describes it.
    combinedCaption->setBuddy(combined_);
    combined_->setAccessibleName(kCombinedText);
    combined_->setAccessibleDescription(kCombinedExplanation);
    explanation->setWordWrap(true);
    captions->addWidget(explanation);
    combinedGrid->addLayout(captions, 0, 0);
    combinedGrid->addWidget(combined_, 0, 1, Qt::AlignVCenter);
    combinedGrid->setColumnStretch(0, 1);
    stack->addWidget(combinedRow);

    QLabel* noteCaption = PlainLabel(kNoteText, 13, this);
    widgets::NameByCaption(noteCaption, note_);
    stack->addWidget(noteCaption);
    stack->addWidget(note_);
    AddButtons(widgets::kSaveText);
    // Chained from first to last: each call puts its second widget right after its first, so a
    // pair set out of turn could break up an earlier one.
    setTabOrder(conductorPick_, hostPick_);
    setTabOrder(hostPick_, technicianPick_);
    setTabOrder(technicianPick_, combined_);
    setTabOrder(combined_, note_);
    setTabOrder(note_, CancelButton());
    setTabOrder(CancelButton(), ConfirmButton());
    SetWidth(560);
    RefreshValues();
    RefreshGroupsLabel();
}

// Lays out caption, value and button on one line, with the warning below the last two. The button
// goes back to the caller through the reference, the warning label into warnings_.
QWidget* OccurrenceEditPage::RoleRow(const QString& caption, QLabel* value, QPushButton*& button, Role role) {
    auto* row = new QWidget(this);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    auto* captionLabel = PlainLabel(caption, 13, row);
    captionLabel->setFixedWidth(110);
    grid->addWidget(captionLabel, 0, 0, Qt::AlignVCenter);
    value->setParent(row);
    grid->addWidget(value, 0, 1, Qt::AlignVCenter);
    // A warning the schedule holds for the chosen person (away that day, or in a role at another time).
    auto* warning = PlainLabel(QString(), 12, row);
    warning->setObjectName(QStringLiteral("roleWarning"));
    warning->setWordWrap(true);
    widgets::SetRole(warning, widgets::role::kErrorText);
    // A hidden label takes no room in the grid, so the row grows only when RefreshValues has a
    // warning to show.
    warning->hide();
    grid->addWidget(warning, 1, 1, 1, 2);
    // The enum's order is the array's index: conductor 0, host 1, technician 2. RefreshValues
    // walks the array in that order, so reordering the enum would put warnings under the wrong
    // role.
    warnings_[static_cast<std::size_t>(role)] = warning;
    button = new QPushButton(kPickText, row);  // auto-default: Return on it opens the chooser, as Space does
    // Each of the three speaks its role and the person chosen (RefreshValues), and what it does; the caption
    // is no label of it, which a screen reader would speak before that name again.
    button->setAccessibleDescription(QStringLiteral("Choose the %1").arg(caption.toLower()));
    button->setFixedHeight(34);
    widgets::SetRole(button, widgets::role::kSecondaryButton);
    grid->addWidget(button, 0, 2);
    grid->setColumnStretch(1, 1);
    connect(button, &QPushButton::clicked, this, [this, role] { Pick(role); });
    return row;
}

// Without a default case a compiler can point out a role added to the enum but not here; the null
// is for a value outside the enum.
QLabel* OccurrenceEditPage::ValueLabel(Role role) const {
    switch (role) {
        case Role::Conductor: return conductorValue_;
        case Role::Host: return hostValue_;
        case Role::Technician: return technicianValue_;
    }
    return nullptr;
}

QLabel* OccurrenceEditPage::WarningLabel(Role role) const { return warnings_[static_cast<std::size_t>(role)]; }

QPushButton* OccurrenceEditPage::PickButton(Role role) const {
    switch (role) {
        case Role::Conductor: return conductorPick_;
        case Role::Host: return hostPick_;
        case Role::Technician: return technicianPick_;
    }
    return nullptr;
}

// Offers the people of the role's pool, judged by the flag as it is ticked now and not as it was
// saved. The answer comes back through the callback, and a new choice lasts only in this editor
// until Result is used.
void OccurrenceEditPage::Pick(Role role) {
    const auto* time = schedule_.TimeFor(row_);
    // Stays unset when the schedule returns no list, which is different from a list that allows
    // nobody.
    std::optional<std::set<Guid>> allowed;
    if (auto a = schedule_.AllowedForDay(time, combinedValue_)) allowed = std::set<Guid>(a->begin(), a->end());
    std::map<Guid, std::vector<std::string>> warnings;
    // Should an id come twice, emplace keeps its first entry.
    for (auto& [id, texts] : schedule_.Warnings(row_.Date, row_.StartTime)) warnings.emplace(id, texts);
    const bool host = role == Role::Host;
    const auto& pool = role == Role::Conductor ? schedule_.Conductors()
                       : host                  ? schedule_.Hosts()
                                               : schedule_.Technicians();
    Optional<Guid> current = role == Role::Conductor ? conductorId_ : host ? hostId_ : technicianId_;
    const QString title = role == Role::Conductor ? widgets::kConductorText
                          : host                  ? widgets::kHostText
                                                  : widgets::kTechnicianText;
    auto* picker = new dialogs::PersonPickerPage(title, windowTitle(),
                                                 ToQString(schedule_.GroupsDayText(time, combinedValue_)), pool,
                                                 allowed, warnings, current, host, host, this);
    // The row that the keys stand on shows in the pages' light highlight, under which its colours still read.
    ApplySelectableRowStyle(picker->List());
    // No result leaves the earlier choice alone. A result whose PersonId is none is still stored,
    // and so clears the role.
    picker->Show([this, role](std::optional<dialogs::PersonPickResult> result) {
        if (!result) return;
        switch (role) {
            case Role::Conductor: conductorId_ = result->PersonId; break;
            case Role::Technician: technicianId_ = result->PersonId; break;
            case Role::Host:
                // The hall and a person exclude each other: choosing the hall drops the id, and
                // choosing a person clears the flag. Both are set together so that no old value of
                // one survives beside the other.
                hostIsKingdomHall_ = result->IsKingdomHall;
                hostId_ = result->IsKingdomHall ? std::nullopt : result->PersonId;
                break;
        }
        RefreshValues();
    });
}

// Renews all three roles after a change to one of them. The labels are set first because the loop
// below reads the chosen names back from them.
void OccurrenceEditPage::RefreshValues() {
    conductorValue_->SetFullText(ToQString(schedule_.NameOrDash(conductorId_)));
    hostValue_->SetFullText(ToQString(schedule_.HostLabel(hostId_, hostIsKingdomHall_)));
    technicianValue_->SetFullText(ToQString(schedule_.NameOrDash(technicianId_)));
    // The schedule's own text for an unassigned role, used below to recognise one, so that the
    // button says "nobody" instead of a dash.
    const QString none = ToQString(schedule_.NameOrDash(std::nullopt));
    // Asks about the choices as they stand, through a temporary occurrence, so a warning appears
    // before anything is saved. Its note is none and its combined flag false whatever the tick
    // says, which is why ticking need not refresh the warnings.
    const auto warnings = schedule_.RoleWarnings(
        row_.Date, core::scheduling::Occurrence(conductorId_, hostId_, hostIsKingdomHall_, technicianId_, std::nullopt, false));
    std::size_t i = 0;
    // The order must match warnings_ and the result of RoleWarnings, since one counter indexes
    // both.
    for (auto [role, button, value] : {std::tuple{widgets::kConductorText, conductorPick_, conductorValue_},
                                       std::tuple{widgets::kHostText, hostPick_, hostValue_},
                                       std::tuple{widgets::kTechnicianText, technicianPick_, technicianValue_}}) {
        const QString& chosen = value->FullText();
        const QString warning = ToQString(warnings[i]);
        // The counter moves on here, so the warning text has to be read before this line.
        QLabel* shown = warnings_[i++];
        // The mark is put in even without a warning; whether the label shows is decided by the
        // bare text, not by the label's.
        shown->setText(ScheduleModel::kWarningMark + warning);
        shown->setVisible(!warning.isEmpty());
        // Both values go into one arg call, which fills the places in a single pass: a "%1" inside
        // a name stays as it is.
        QString name = QStringLiteral("%1: %2").arg(role, chosen == none ? QStringLiteral("nobody") : chosen);
        if (!warning.isEmpty()) name += QStringLiteral(", warning: ") + warning;
        button->setAccessibleName(name);
    }
}

// Reads the ticked flag rather than the saved one, so the text follows the tick at once.
void OccurrenceEditPage::RefreshGroupsLabel() {
    groupsLabel_->setText(ToQString(schedule_.GroupsDayText(schedule_.TimeFor(row_), combinedValue_)));
}

// Can be called repeatedly: it changes no member, and the move empties only the local note.
Occurrence OccurrenceEditPage::Result() const {
    Text note = core::scheduling::TrimmedOrNone(note_->toPlainText().toStdString());
    return Occurrence(conductorId_, hostId_, hostIsKingdomHall_, technicianId_, std::move(note), combinedValue_);
}

}  // namespace tavrel::app::schedule
