/*
 * Builds the form for one circuit overseer's visit, fills it from an event and reads it back as
 * plain data. The widget tree is made once. ShowVisit then throws away the old rows, makes new
 * ones and takes a snapshot that HasChanges compares with later. Input in the fields and rows ends
 * in TellEdited, which stays silent while the form is being filled. Row editors live in vectors
 * kept in screen order, and naming, reading back and finding a refused field rely on that order.
 * Saving and checking are left to the owner, reached through callbacks.
 */
#include "app/circuit_overseer/visit_form_panel.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/person_picker.h"
#include "app/resources/theme.h"
#include "app/resources/toggle_switch.h"
#include "app/widgets/announcement.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/date_field.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/message_room.h"
#include "app/widgets/tab_order.h"
#include "core/common/clock.h"
#include "core/common/text_scan.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/page_rules.h"
#include "core/scheduling/schedule_texts.h"

namespace tavrel::app::circuit_overseer {

using core::events::VisitPlanEditing;
using entities::RidedorudureEvent;
using resources::LocalProperty;

namespace {

// A line one pixel high between sections. Made without a parent, it gets one when the layout it is
// added to belongs to a widget.
QFrame* Rule(QWidget* parent = nullptr) {
    auto* rule = new QFrame(parent);
    resources::MarkAs(rule, resources::Target::BoxView);
    rule->setFixedHeight(1);
    resources::SetLocal(rule, LocalProperty::BackgroundColor, "Divider");
    return rule;
}

QPushButton* AccentButton(const QString& text, std::string_view style) {
    auto* button = new QPushButton(text);
    resources::SetStyle(button, style);
    return button;
}

// Used both as the labels beside the date fields and in the refusal of an unreadable date, so that
// the message names the field just as the user sees it.
constexpr std::string_view kFirstDayText = "First day";
constexpr std::string_view kLastDayText = "Last day";

// A section caption with its explanation, and a button on the right.
QWidget* SectionHeader(const QString& caption, const QString& explanation, std::string_view explanationFont,
                       QPushButton* button) {
    auto* header = new QWidget;
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(PlainLabel(caption, "FontStep8", "TextPrimary", true));
    auto* note = PlainLabel(explanation, explanationFont, "TextMuted");
    note->setWordWrap(true);
    texts->addWidget(note);
    grid->addLayout(texts, 0, 0);
    grid->addWidget(button, 0, 1, Qt::AlignVCenter);
    // The texts take all the spare width, which keeps the button at the right edge and gives the
    // wrapped note its room.
    grid->setColumnStretch(0, 1);
    return header;
}

// Empties a layout for refilling. takeAt(0) moves the remaining items up and returns null once
// none is left, which ends the loop.
void ClearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Hidden at once: it is deleted only once the loop runs, and would show over the rows made meanwhile.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it leaves its widget alone, so
        // the two are disposed of separately.
        delete item;
    }
}

}  // namespace

VisitFormPanel::VisitFormPanel(QString chooserTitle, QWidget* parent)
    : QScrollArea(parent), chooserTitle_(std::move(chooserTitle)) {
    BuildLayout();
}

VisitFormPanel::~VisitFormPanel() = default;

// Runs once, from the constructor. The widgets are made without a parent and get theirs from the
// layouts of detailPanel_, which setWidget then hands to the scroll area. The row layouts stay
// empty here; ShowVisit fills them.
void VisitFormPanel::BuildLayout() {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);  // a frame, not a Tab stop: its fields show the keys' place
    detailPanel_ = new QWidget;
    auto* form = new QVBoxLayout(detailPanel_);
    form->setContentsMargins(24, 20, 24, 20);
    form->setSpacing(14);
    form->addWidget(PlainLabel(QStringLiteral("Visit week"), "FontStep8", "TextPrimary", true));

    auto* dates = new QGridLayout;
    dates->setHorizontalSpacing(12);
    auto caption = [](const QString& text) {
        auto* l = PlainLabel(text, "FontStep5", "TextSecondary");
        l->setFixedWidth(110);
        return l;
    };
    // Today only holds the place until ShowVisit puts the visit's own dates in.
    const Date today = SystemClock::Shared()->Today();
    startDate_ = new widgets::DateField(today, today);
    endDate_ = new widgets::DateField(today, today);
    QLabel* firstDay = caption(Q(kFirstDayText));
    widgets::NameByCaption(firstDay, startDate_);
    dates->addWidget(firstDay, 0, 0);
    dates->addWidget(startDate_, 0, 1);
    // Only the first column's captions line up; the second keeps its own width, leaving the dates their room.
    QLabel* lastDay = PlainLabel(Q(kLastDayText), "FontStep5", "TextSecondary");
    widgets::NameByCaption(lastDay, endDate_);
    dates->addWidget(lastDay, 0, 2);
    dates->addWidget(endDate_, 0, 3);
    dates->setColumnStretch(1, 1);
    dates->setColumnStretch(3, 1);
    // Listens to the text, not to the parsed date, so that a half-typed or unreadable date counts
    // as an edit too.
    for (widgets::DateField* field : {startDate_, endDate_})
        connect(field, &QLineEdit::textChanged, this, [this] { TellEdited(); });
    form->addLayout(dates);
    // Adds a captioned line to the form and returns its entry. It captures the local layout and
    // caption helper by reference, so it can't be kept beyond this method.
    auto nameRow = [&](const QString& text, const QString& placeholder) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel* label = caption(text);
        row->addWidget(label);
        auto* entry = new QLineEdit;
        widgets::NameByCaption(label, entry);
        entry->setPlaceholderText(placeholder);
        resources::SetLocal(entry, LocalProperty::FontSize, "FontStep7");
        row->addWidget(entry, 1);
        form->addLayout(row);
        return entry;
    };
    overseerEntry_ = nameRow(QStringLiteral("Overseer"), QStringLiteral("Name of the circuit overseer"));
    spouseEntry_ = nameRow(QStringLiteral("Wife"), QStringLiteral("Name of his wife"));
    form->addWidget(Rule());

    addSlotButton_ = AccentButton(QStringLiteral("Add"), "CompactButton");
    addSlotButton_->setAccessibleName(QStringLiteral("Add a meeting for field service"));
    form->addWidget(SectionHeader(QStringLiteral("Meetings for field service"),
                                  QStringLiteral("Day, time and host of each meeting during the visit."), "FontStep3",
                                  addSlotButton_));
    slotsPanel_ = new QVBoxLayout;
    slotsPanel_->setSpacing(8);
    form->addLayout(slotsPanel_);
    noSlotsLabel_ = PlainLabel(QStringLiteral("No meetings for field service planned yet."), "FontStep5", "TextMuted");
    form->addWidget(noSlotsLabel_);
    form->addWidget(Rule());

    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    fullProgram_ = new resources::ToggleSwitch;
    fullProgram_->setAccessibleName(QStringLiteral("Full programme"));
    switchRow->addWidget(fullProgram_, 0, Qt::AlignVCenter);
    auto* switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    switchTexts->addWidget(PlainLabel(QStringLiteral("Full programme"), "FontStep5", "TextPrimary"));
    auto* switchNote = PlainLabel(
        QStringLiteral("Also plan the lunches, the outreach and the meetings with the pioneers and the elders."),
        "FontStep1", "TextMuted");
    switchNote->setWordWrap(true);
    switchTexts->addWidget(switchNote);
    switchRow->addLayout(switchTexts, 1);
    form->addLayout(switchRow);

    fullProgramPanel_ = new QWidget;
    auto* full = new QVBoxLayout(fullProgramPanel_);
    full->setContentsMargins(0, 6, 0, 0);
    full->setSpacing(14);
    full->addWidget(PlainLabel(QStringLiteral("Lunches"), "FontStep8", "TextPrimary", true));
    lunchPanel_ = new QVBoxLayout;
    lunchPanel_->setSpacing(8);
    full->addLayout(lunchPanel_);
    addOutreachButton_ = AccentButton(QStringLiteral("Add"), "CompactButton");
    addOutreachButton_->setAccessibleName(QStringLiteral("Add an outreach call"));
    full->addWidget(SectionHeader(QStringLiteral("Outreach"),
                                  QStringLiteral("Calls with the overseer or his wife, Wednesday to Friday."),
                                  "FontStep1", addOutreachButton_));
    outreachPanel_ = new QVBoxLayout;
    outreachPanel_->setSpacing(8);
    full->addLayout(outreachPanel_);
    full->addWidget(PlainLabel(QStringLiteral("Meeting with the pioneers"), "FontStep8", "TextPrimary", true));
    pioneerPanel_ = new QVBoxLayout;
    full->addLayout(pioneerPanel_);
    full->addWidget(PlainLabel(QStringLiteral("Meeting with the elders"), "FontStep8", "TextPrimary", true));
    eldersPanel_ = new QVBoxLayout;
    full->addLayout(eldersPanel_);
    // Starts hidden to match the switch, which is off at first. From here on the two change
    // together, in the toggled handler and in SetFullProgramme.
    fullProgramPanel_->hide();
    form->addWidget(fullProgramPanel_);

    errorLabel_ = new QLabel;
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    resources::SetStyle(errorLabel_, "ErrorLabel");
    // Hidden, the label keeps its room, so that Save stays under the pointer as a message comes and goes.
    widgets::KeepRoomWhenHidden(errorLabel_);
    errorLabel_->hide();
    form->addWidget(errorLabel_);
    auto* saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(0, 10, 0, 0);
    saveRow->addStretch(1);
    saveButton_ = AccentButton(QStringLiteral("Save"), "ActionButton");
    saveButton_->setDefault(true);
    saveRow->addWidget(saveButton_);
    form->addLayout(saveRow);
    form->addStretch(1);
    setWidget(detailPanel_);
    // The panel stays out of sight until ShowVisit has something to show.
    hide();

    // The row must exist before the Tab order is chained, and both come before the focus moves.
    // The spoken text repeats the day and time of the slot made here, so a change to those
    // defaults has to be made in both places. One arg call fills both %1 marks: with two meetings
    // planned, the new one is said as "meeting 3 of 3".
    connect(addSlotButton_, &QPushButton::clicked, this, [this]() {
        if (!open_) return;
        AddSlotEditor(entities::CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 0), std::nullopt, false));
        RefreshSlotsEmptyState();
        ChainTabStops();
        TellEdited();
        // The keys go on to the new meeting's first field, and the meeting is said with where it stands.
        SlotEditor& added = *slotEditors_.back();
        ensureWidgetVisible(added.View());
        added.DayPicker()->setFocus(Qt::TabFocusReason);
        widgets::Announce(added.DayPicker(),
                          QStringLiteral("Meeting for field service added: Saturday 09:00, meeting %1 of %1.")
                              .arg(slotEditors_.size()));
    });
    // A new call starts on Wednesday at 09:30, the first of the days the section's note names,
    // with the overseer and nobody chosen yet.
    connect(addOutreachButton_, &QPushButton::clicked, this, [this]() {
        if (!open_) return;
        AddOutreachEditor(entities::CoOutreachSlot(DayOfWeek::Wednesday, TimeOfDay(9, 30),
                                                   entities::CoOutreachWith::Overseer,
                                                   entities::CoOutreachType::Targeted, std::nullopt, std::nullopt));
        ChainTabStops();
        TellEdited();
    });
    // Shared by the Save button and the Return key in the two name fields. The callback is copied
    // before the call, so it lives on even if the handler replaces SaveRequested while it runs.
    auto save = [this]() {
        if (auto request = SaveRequested) request();
    };
    connect(saveButton_, &QPushButton::clicked, this, save);
    for (QLineEdit* entry : {overseerEntry_, spouseEntry_}) {
        connect(entry, &QLineEdit::returnPressed, this, save);
        connect(entry, &QLineEdit::textChanged, this, [this] { TellEdited(); });
    }
    // Reached by the user's own switching; SetFullProgramme blocks the signal. The panel is shown
    // or hidden before the owner is told, so the owner finds the form already in its new state.
    connect(fullProgram_, &QAbstractButton::toggled, this, [this](bool on) {
        fullProgramPanel_->setVisible(on);
        if (auto toggled = FullProgrammeToggled) toggled(on);
    });
    ChainTabStops();
}

// Walks the tab stops in layout order and takes the first that is visible and enabled. A widget in
// a hidden panel is not visible to Qt, so this works only after ShowVisit has shown the form, and
// it passes over the full programme while that is switched off.
void VisitFormPanel::FocusFirstField() {
    std::vector<QWidget*> stops;
    widgets::CollectTabStops(detailPanel_->layout(), stops);
    for (QWidget* stop : stops)
        if (stop->isVisible() && stop->isEnabled()) return stop->setFocus(Qt::OtherFocusReason);
}

// Has to run again after rows are made. AddSlotEditor and AddOutreachEditor leave it to their
// callers, so that ShowVisit can add many rows and chain once. Removing a row needs no new chain,
// as Qt takes a deleted widget out of it.
void VisitFormPanel::ChainTabStops() {
    std::vector<QWidget*> stops;
    widgets::CollectTabStops(detailPanel_->layout(), stops);
    widgets::ChainTabStops(stops);
}

// Call it before the row is hidden: hiding a focused widget makes Qt move the focus by itself, and
// the test here would then fail. When the focus is outside the row, it stays where it is.
void VisitFormPanel::KeysAfterRemoval(QWidget* removed, QWidget* next, QWidget* otherwise) {
    QWidget* keys = QApplication::focusWidget();
    if (!keys || !removed->isAncestorOf(keys)) return;
    (next ? next : otherwise)->setFocus(Qt::TabFocusReason);
}

// The dates are compared as text because Read puts today in place of an unreadable one. If the
// form opened with today as first day and the user types "abc", Read still gives today and equals
// the snapshot; only the text shows the change.
bool VisitFormPanel::HasChanges() const {
    return open_ && (startDate_->text() != shownFirstDay_ || endDate_->text() != shownLastDay_ || Read() != shown_);
}


// Comes before ShowVisit, since host labels are worked out from these lists as the rows are made
// and are not refreshed here. The choosers of rows already on screen refer to the member lists
// themselves, so they offer the new people from now on.
void VisitFormPanel::SetPeople(core::events::VisitPeople people, Text kingdomHallAddress) {
    people_ = std::move(people.People);
    hosts_ = std::move(people.Hosts);
    companions_ = std::move(people.Companions);
    kingdomHallAddress_ = std::move(kingdomHallAddress);
}

// Sets the switch from code without calling FullProgrammeToggled. With the signal blocked, the
// handler that shows the panel doesn't run either, so the panel is set by hand.
void VisitFormPanel::SetFullProgramme(bool on) {
    QSignalBlocker block(fullProgram_);
    fullProgram_->setChecked(on);
    fullProgramPanel_->setVisible(on);
}

void VisitFormPanel::SetBusy(bool busy) { saveButton_->setEnabled(!busy); }

// The rows and their values stay in memory, but HasChanges answers false from here on. The visit's
// id is kept as well, so opening the same visit again keeps the scroll position.
void VisitFormPanel::Close() {
    open_ = false;
    hide();
}

// Replaces what the form holds, unsaved input included. The order matters: filling_ goes up before
// the first field is set, so that the owner hears of no edits, and comes down only after the
// snapshot is taken.
void VisitFormPanel::ShowVisit(const RidedorudureEvent& visit) {
    // Another visit, a new one too, opens at the top of its form; the same one again (its reload after a save)
    // stays where the user was.
    if (visit.Id != shownId_) verticalScrollBar()->setValue(0);
    shownId_ = visit.Id;
    open_ = true;
    filling_ = true;
    show();
    errorLabel_->hide();
    startDate_->SetValue(visit.StartDate);
    endDate_->SetValue(core::events::RidedorudureEventRules::InclusiveEnd(visit));
    overseerEntry_->setText(Q(visit.CircuitOverseerName));
    spouseEntry_->setText(Q(visit.CircuitOverseerSpouseName));
    slotEditors_.clear();
    ClearLayout(slotsPanel_);
    for (const auto& slot : visit.FieldServicePlan) AddSlotEditor(slot);
    RefreshSlotsEmptyState();
    BuildFullProgram(visit);
    ChainTabStops();
    // The snapshot is read back from the widgets, not taken from the visit, so defaults the form
    // adds don't count as changes. A visit without a pioneer meeting, for one, shows Thursday
    // 18:00 and still opens unchanged.
    shown_ = Read();
    shownFirstDay_ = startDate_->text();
    shownLastDay_ = endDate_->text();
    filling_ = false;
}

// Makes these rows even when the full programme is switched off. Read takes them in regardless of
// the switch, so plans the visit already holds are not lost from the form by hiding them.
void VisitFormPanel::BuildFullProgram(const RidedorudureEvent& visit) {
    lunchEditors_.clear();
    ClearLayout(lunchPanel_);
    // One row for each day the core names, with or without a person stored. These rows are neither
    // added nor removed by the user.
    for (const auto& day : VisitPlanEditing::LunchDays()) {
        auto editor = std::make_unique<LunchEditor>(
            day.Day, Q(day.Label), VisitPlanEditing::LunchPersonFor(visit, day.Day),
            [this](Optional<Guid> id) { return NameOf(id); },
            [this](const QString& title, Optional<Guid> current, std::function<void(Optional<Guid>)> done) {
                PickFrom(title, people_, current, std::move(done));
            });
        editor->Changed = [this] { TellEdited(); };
        lunchPanel_->addWidget(editor->View());
        lunchEditors_.push_back(std::move(editor));
    }
    outreachEditors_.clear();
    ClearLayout(outreachPanel_);
    for (const auto& slot : visit.OutreachPlan) AddOutreachEditor(slot);
    // Copies a stored meeting into the slot type the editor takes. When none is stored, it gives
    // the day passed in, 18:00 and no host, so the editor has a value to show in either case.
    auto meeting = [](const auto& stored, DayOfWeek day) {
        return stored ? entities::CoFieldServiceSlot(stored->Day, stored->Time, stored->HostId, stored->HostIsKingdomHall)
                      : entities::CoFieldServiceSlot(day, TimeOfDay(18, 0), std::nullopt, false);
    };
    ClearLayout(pioneerPanel_);
    pioneerEditor_ =
        NewMeetingEditor(meeting(visit.PioneerMeeting, DayOfWeek::Thursday), core::events::VisitMeeting::Pioneers);
    pioneerEditor_->SetSpokenName(QStringLiteral("the meeting with the pioneers"));
    pioneerPanel_->addWidget(pioneerEditor_->View());
    ClearLayout(eldersPanel_);
    eldersEditor_ =
        NewMeetingEditor(meeting(visit.EldersMeeting, DayOfWeek::Saturday), core::events::VisitMeeting::Elders);
    eldersEditor_->SetSpokenName(QStringLiteral("the meeting with the elders"));
    eldersPanel_->addWidget(eldersEditor_->View());
}

// Makes the editor for a meeting that occurs once per visit. In contrast to AddSlotEditor it sets
// no RemoveRequested and adds the view to no layout; the caller places it. The meeting is captured
// so that the chooser can put the question that fits it.
std::unique_ptr<SlotEditor> VisitFormPanel::NewMeetingEditor(const entities::CoFieldServiceSlot& slot,
                                                             core::events::VisitMeeting meeting) {
    auto editor = std::make_unique<SlotEditor>(
        slot, VisitPlanEditing::WeekDays(),
        [this, meeting](Optional<Guid> current, std::function<void(std::optional<HostChoice>)> done) {
            PickHost(meeting, current, std::move(done));
        },
        false, kNoHostText);
    editor->SetHostLabel(HostText(slot.HostId, slot.HostIsKingdomHall));
    editor->Changed = [this] { TellEdited(); };
    return editor;
}

// Appends a row to both the layout and the vector, which keeps their order equal. The caller still
// has to chain the Tab stops and, for the first row, refresh the empty note.
void VisitFormPanel::AddSlotEditor(const entities::CoFieldServiceSlot& slot) {
    auto editor = std::make_unique<SlotEditor>(
        slot, VisitPlanEditing::WeekDays(),
        [this](Optional<Guid> current, std::function<void(std::optional<HostChoice>)> done) {
            PickHost(core::events::VisitMeeting::FieldService, current, std::move(done));
        },
        true, kNoHostText);
    // The editor moves into the vector below, so the handler knows it by address. An index would
    // go stale as soon as an earlier row was removed.
    SlotEditor* raw = editor.get();
    editor->RemoveRequested = [this, raw]() {
        auto it = std::find_if(slotEditors_.begin(), slotEditors_.end(), [&](const auto& e) { return e.get() == raw; });
        if (it == slotEditors_.end()) return;
        KeysAfterRemoval(raw->View(), it + 1 != slotEditors_.end() ? (*(it + 1))->LastButton() : nullptr,
                         addSlotButton_);
        raw->View()->hide();
        raw->View()->deleteLater();
        slotsPanel_->removeWidget(raw->View());
        slotEditors_.erase(it);
        // The later rows move up: with the second of three meetings gone, the former "meeting 3"
        // becomes "meeting 2".
        NameRows();
        RefreshSlotsEmptyState();
        TellEdited();
    };
    editor->SetHostLabel(HostText(slot.HostId, slot.HostIsKingdomHall));
    editor->Changed = [this] { TellEdited(); };
    slotsPanel_->addWidget(editor->View());
    slotEditors_.push_back(std::move(editor));
    NameRows();
}

// The meetings and calls by their place in the form, for a screen reader to tell their fields apart.
void VisitFormPanel::NameRows() {
    // Spoken numbers count from 1, while the vectors and the rows in a VisitFormFault count from
    // 0.
    for (std::size_t i = 0; i < slotEditors_.size(); ++i)
        slotEditors_[i]->SetSpokenName(QStringLiteral("meeting %1").arg(i + 1));
    for (std::size_t i = 0; i < outreachEditors_.size(); ++i)
        outreachEditors_[i]->SetSpokenName(QStringLiteral("call %1").arg(i + 1));
}

void VisitFormPanel::RefreshSlotsEmptyState() { noSlotsLabel_->setVisible(slotEditors_.empty()); }

// Reports an edit, except while ShowVisit sets the fields, when their change signals come from
// code. Callers change the rows first and call this last, so that a handler that calls Read sees
// the new state.
void VisitFormPanel::TellEdited() {
    if (filling_) return;
    if (auto edited = Edited) edited();
}

void VisitFormPanel::AddOutreachEditor(const entities::CoOutreachSlot& slot) {
    // Makes a chooser function tied to one list. It holds a pointer to a member vector, so it
    // lists the people SetPeople set last, not those known when the row was made.
    auto pick = [this](const std::vector<entities::Person>* from, QString subheading, QString emptyText) {
        return [this, from, subheading, emptyText](const QString& title, Optional<Guid> current,
                                                   std::function<void(Optional<Guid>)> done) {
            PickFrom(title, *from, current, std::move(done), subheading, emptyText);
        };
    };
    using core::events::VisitPeople;
    // The first chooser offers only companions, with its own subheading and its own text for an
    // empty list; the second offers everyone. Names are looked up in people_ alone, so a companion
    // missing from that list would read as "Nobody".
    auto editor = std::make_unique<OutreachEditor>(
        slot, [this](Optional<Guid> id) { return NameOf(id); },
        pick(&companions_, Q(VisitPeople::kCompanionsText), Q(VisitPeople::kNoCompanionsText)),
        pick(&people_, {}, {}));
    OutreachEditor* raw = editor.get();
    editor->RemoveRequested = [this, raw]() {
        auto it = std::find_if(outreachEditors_.begin(), outreachEditors_.end(),
                               [&](const auto& e) { return e.get() == raw; });
        if (it == outreachEditors_.end()) return;
        // Finds the next row's button by its object name. If that name changes in the editor, the
        // search gives null and the keys go to the Add button instead.
        QWidget* next = it + 1 != outreachEditors_.end()
                            ? (*(it + 1))->View()->findChild<QPushButton*>(QStringLiteral("removeCall"))
                            : nullptr;
        KeysAfterRemoval(raw->View(), next, addOutreachButton_);
        raw->View()->hide();
        raw->View()->deleteLater();
        outreachPanel_->removeWidget(raw->View());
        outreachEditors_.erase(it);
        NameRows();
        TellEdited();
    };
    editor->Changed = [this] { TellEdited(); };
    outreachPanel_->addWidget(editor->View());
    outreachEditors_.push_back(std::move(editor));
    NameRows();
}

// The Kingdom Hall wins over a host id when both are given. A host who is not in hosts_ gets the
// same prompt as no host at all.
QString VisitFormPanel::HostText(Optional<Guid> hostId, bool kingdomHall) const {
    if (kingdomHall) {
        // An address of blanks counts as none, which avoids a prefix with nothing after it.
        // Trimming serves this test only; the text shown keeps the address as stored.
        if (kingdomHallAddress_ && !TrimAsciiSpace(*kingdomHallAddress_).empty())
            return Q(core::scheduling::kKingdomHallPrefix) + Q(kingdomHallAddress_);
        return Q(core::scheduling::kKingdomHallText);
    }
    if (hostId) {
        for (const auto& p : hosts_)
            if (p.Id == *hostId) return Q(core::scheduling::FieldServiceSchedule::HostLabelOf(p));
    }
    return kNoHostText;
}

QString VisitFormPanel::NameOf(Optional<Guid> personId) const {
    if (!personId) return kNobodyText;
    for (const auto& p : people_)
        if (p.Id == *personId) return Q(p.DisplayName);
    return kNobodyText;
}

// Cancelling passes nullopt to done, so the row can tell it from a choice. The chooser page is
// made as a child of this panel.
void VisitFormPanel::PickHost(core::events::VisitMeeting meeting, Optional<Guid> current,
                              std::function<void(std::optional<HostChoice>)> done) {
    auto* picker = new dialogs::PersonPickerPage(kHostTitle, chooserTitle_, Q(core::events::HostQuestion(meeting)),
                                                 hosts_, std::nullopt, {}, current, true, true, this);
    picker->Show([this, done = std::move(done)](std::optional<dialogs::PersonPickResult> result) {
        if (!result) return done(std::nullopt);
        // A choice is either the hall or a person, so the id is dropped when the hall is chosen.
        Optional<Guid> host = result->IsKingdomHall ? std::nullopt : result->PersonId;
        done(HostChoice{host, result->IsKingdomHall, HostText(host, result->IsKingdomHall)});
        // Comes after done, so that the owner is told once the row has been handed its new host.
        TellEdited();
    });
}

// Here an empty id is a valid choice, meaning nobody, so it can't also stand for a cancel.
// Cancelling therefore passes the current id back, and done runs in both cases.
void VisitFormPanel::PickFrom(const QString& title, const std::vector<entities::Person>& people,
                              Optional<Guid> current, std::function<void(Optional<Guid>)> done,
                              const QString& subheading, const QString& emptyText) {
    auto* picker = new dialogs::PersonPickerPage(title, chooserTitle_, subheading, people, std::nullopt, {}, current,
                                                 false, false, this);
    if (!emptyText.isEmpty()) picker->SetEmptyText(emptyText);
    picker->Show([current, done = std::move(done)](std::optional<dialogs::PersonPickResult> result) {
        done(result ? result->PersonId : current);
    });
}

// Checks the first day before the last and reports one date at a time. FirstInvalidDate goes in
// the same order, so its field is the one this message is about.
QString VisitFormPanel::InvalidDates() const {
    for (auto [field, caption] : {std::pair{startDate_, kFirstDayText}, std::pair{endDate_, kLastDayText}})
        if (!field->Value()) return Q(core::scheduling::InvalidDateText(caption, field->text().toStdString()));
    return {};
}

// Unreadable dates come out as today without any sign of it, so check InvalidDates before using
// the result. Rows are read in screen order, which lets a fault's row number lead back to its
// editor. The pioneer and elders editors don't exist before the first ShowVisit, hence the null
// checks.
core::events::VisitForm VisitFormPanel::Read() const {
    // Read once, so that two unreadable dates fall back to the same day even around midnight.
    Date today = SystemClock::Shared()->Today();
    core::events::VisitForm form;
    form.FirstDay = startDate_->Value().value_or(today);
    form.LastDay = endDate_->Value().value_or(today);
    form.OverseerName = overseerEntry_->text().toStdString();
    form.SpouseName = spouseEntry_->text().toStdString();
    for (const auto& e : slotEditors_) form.Slots.push_back(e->Input());
    for (const auto& e : lunchEditors_) form.Lunches.emplace_back(e->Day(), e->PersonId());
    for (const auto& e : outreachEditors_) form.Outreach.push_back(e->Input());
    if (pioneerEditor_) form.PioneerMeeting = pioneerEditor_->Input();
    if (eldersEditor_) form.EldersMeeting = eldersEditor_->Input();
    return form;
}

// For a message that belongs to no field. Refuse falls back to it when its field is null or
// disabled.
void VisitFormPanel::ShowError(const QString& message) {
    widgets::ShowAndAnnounce(errorLabel_, message);
    // A message of more lines than the room kept makes it taller for good.
    widgets::KeepMessageRoom(errorLabel_, 1, errorLabel_->width());
    errorLabel_->show();
}

// Reserves a line before there has been any message, so that the first one doesn't push Save down.
void VisitFormPanel::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // A line of the message's font, known once the sheet has styled the label.
    widgets::KeepMessageRoom(errorLabel_, 1, errorLabel_->width());
}

widgets::DateField* VisitFormPanel::FirstInvalidDate() const {
    for (widgets::DateField* field : {startDate_, endDate_})
        if (!field->Value()) return field;
    return nullptr;
}

// Row numbers refer to the lists as Read gave them, so look the field up before rows are added or
// removed. Null means there is no field to point at, and Refuse then shows the message alone.
QWidget* VisitFormPanel::FieldOf(const core::events::VisitFormFault& fault) const {
    using Input = core::events::VisitFormFault::Input;
    // Guards the index: with two rows, 0 and 1 give an editor, while -1 and 2 give null. The size
    // is cast to int so that a negative row isn't compared as a huge unsigned number.
    auto row = [&](const auto& editors) {
        return fault.Row >= 0 && fault.Row < static_cast<int>(editors.size())
                   ? editors[static_cast<std::size_t>(fault.Row)].get()
                   : nullptr;
    };
    switch (fault.Where) {
        case Input::LastDay:
            return endDate_;
        case Input::SlotTime:
            if (SlotEditor* e = row(slotEditors_)) return e->TimeEntry();
            break;
        case Input::SlotHost:
            if (SlotEditor* e = row(slotEditors_)) return e->HostButton();
            break;
        case Input::OutreachTime:
            if (OutreachEditor* e = row(outreachEditors_)) return e->TimeEntry();
            break;
        case Input::PioneerTime:
            if (pioneerEditor_) return pioneerEditor_->TimeEntry();
            break;
        case Input::EldersTime:
            if (eldersEditor_) return eldersEditor_->TimeEntry();
            break;
    }
    return nullptr;
}

// Puts the message in the error line and on the field, then brings the user there. The description
// is set before the focus moves, because a screen reader reads it as the field gains focus.
void VisitFormPanel::Refuse(QWidget* field, const QString& message) {
    // A row just added is shown with the form's next layout: it counts as shown.
    if (!field || !field->isEnabled()) return ShowError(message);
    FollowRefusal(message);
    // FollowRefusal has just written the message to the field refused before. If another field is
    // meant now, that description is wiped so the old one no longer carries it.
    if (refused_ && refused_ != field) refused_->setAccessibleDescription(QString());
    refused_ = field;
    field->setAccessibleDescription(message);
    widgets::KeepMessageRoom(errorLabel_, 1, errorLabel_->width());
    errorLabel_->show();
    // A field that already has the focus gets no focus event, so nothing would be read out without
    // this.
    if (field->hasFocus()) return widgets::Announce(field, message);
    // A row just added shows with the form's next layout: the keys go to it once it does.
    auto give = [this, field = QPointer<QWidget>(field)] {
        if (!field || !field->isVisible() || !field->isEnabled()) return;
        ensureWidgetVisible(field);
        field->setFocus(Qt::OtherFocusReason);
    };
    // A visible field takes the keys now. Otherwise the attempt waits one turn of the event loop,
    // and with the panel as its context it is dropped if the panel is destroyed first.
    if (field->isVisible())
        give();
    else
        QTimer::singleShot(0, this, give);
}

// Changes the wording only: it neither shows the line nor moves the focus. With no refused field,
// or one deleted since, just the line's text changes.
void VisitFormPanel::FollowRefusal(const QString& message) {
    errorLabel_->setText(message);
    if (refused_) refused_->setAccessibleDescription(message);
}

// Forgets the field too, so that a later FollowRefusal can't put a description back on a field no
// longer refused. The label keeps its space while hidden.
void VisitFormPanel::HideError() {
    errorLabel_->hide();
    if (refused_) refused_->setAccessibleDescription(QString());
    refused_.clear();
}

}  // namespace tavrel::app::circuit_overseer
