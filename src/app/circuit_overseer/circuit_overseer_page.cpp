#include "app/circuit_overseer/circuit_overseer_page.h"
#include "app/shell/application.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/person_picker.h"
#include "app/resources/theme.h"
#include "app/resources/toggle_switch.h"
#include "app/shell/app_preferences.h"
#include "app/shell/app_shell.h"
#include "app/shell/background.h"
#include "app/shell/crash_log.h"
#include "app/shell/repository_provider.h"
#include "app/shell/selectable_row.h"
#include "core/common/clock.h"
#include "core/common/display_formats.h"
#include "core/common/text_scan.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/schedule_texts.h"

namespace tavrel::app::circuit_overseer {

using core::events::VisitPlanEditing;
using entities::RidedorudureEvent;
using resources::LocalProperty;

namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
QString Q(const std::string& s) { return Q(std::string_view(s)); }
QString Q(const Text& s) { return s ? Q(std::string_view(*s)) : QString(); }

const QString& PageTitle() {
    static const QString title = Q(kMainPageTitles[static_cast<std::size_t>(MainPage::CircuitOverseer)]);
    return title;
}

QLabel* PlainLabel(const QString& text, std::string_view fontKey, std::string_view colourKey, bool bold = false) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    resources::SetLocal(label, LocalProperty::FontSize, fontKey);
    resources::SetLocal(label, LocalProperty::TextColor, colourKey);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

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

QPushButton* CircleButton(const QString& glyph, std::string_view colour) {
    auto* button = new QPushButton(glyph);
    button->setFixedSize(32, 32);
    resources::SetLocal(button, LocalProperty::BackgroundColor, colour);
    resources::SetLocal(button, LocalProperty::TextColor, "OnActionText");
    resources::SetLocal(button, LocalProperty::FontSize, "FontStep12");
    resources::SetLocal(button, LocalProperty::CornerRadius, "IconButtonCornerRadius");
    button->setStyleSheet(RoundButtonSheet());
    return button;
}

QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }
Date FromQDate(const QDate& d, Date fallback) {
    return d.isValid() ? Date(d.year(), d.month(), d.day()) : fallback;
}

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
    grid->setColumnStretch(0, 1);
    return header;
}

void ClearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

}  // namespace

struct CircuitOverseerPage::Loaded {
    core::events::VisitPeople people;
    Text kingdomHallAddress;
    std::vector<RidedorudureEvent> visits;
};

CircuitOverseerPage::CircuitOverseerPage(FieldServiceRepositoryProvider& provider, AppSettings& settings,
                                         dialogs::IDialogs& dialogs, QWidget* parent)
    : QWidget(parent), provider_(provider), settings_(settings), dialogs_(dialogs) {
    BuildLayout();
    fullProgram_->setChecked(settings_.FullCircuitOverseerProgram());
    fullProgramPanel_->setVisible(fullProgram_->isChecked());
    connect(fullProgram_, &QAbstractButton::toggled, this, [this](bool on) {
        settings_.SetFullCircuitOverseerProgram(on);
        fullProgramPanel_->setVisible(on);
    });
}

CircuitOverseerPage::~CircuitOverseerPage() = default;

void CircuitOverseerPage::BuildLayout() {
    setWindowTitle(PageTitle());
    auto* root = new QGridLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* left = new QWidget;
    left->setFixedWidth(300);
    left->setAttribute(Qt::WA_StyledBackground);
    resources::SetLocal(left, LocalProperty::BackgroundColor, "Panel");
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto* header = new QWidget;
    header->setFixedHeight(52);
    header->setAttribute(Qt::WA_StyledBackground);
    resources::SetLocal(header, LocalProperty::BackgroundColor, "CardAlt");
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 0, 8, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(PlainLabel(QStringLiteral("Visits"), "FontStep7", "TextPrimary", true), 1);
    deleteButton_ = CircleButton(kRoundButtonGlyph, "DangerRed");
    deleteButton_->setToolTip(kDeleteWord);
    deleteButton_->hide();
    headerLayout->addWidget(deleteButton_);
    headerLayout->addSpacing(6);
    addButton_ = CircleButton(QStringLiteral("+"), "AccentGreen");
    addButton_->setToolTip(QStringLiteral("New visit"));
    headerLayout->addWidget(addButton_);
    leftLayout->addWidget(header);
    visitList_ = new QListWidget;
    visitList_->setFrameShape(QFrame::NoFrame);
    visitList_->setSelectionMode(QAbstractItemView::SingleSelection);
    ApplySelectableRowStyle(visitList_);
    visitList_->setStyleSheet(visitList_->styleSheet() +
                              QStringLiteral("QAbstractItemView::item{padding:8px 14px;min-height:36px;}"));
    leftLayout->addWidget(visitList_, 1);
    statusLabel_ = PlainLabel(QString(), "FontStep1", "TextMuted");
    statusLabel_->setContentsMargins(14, 6, 14, 6);
    statusLabel_->setWordWrap(true);
    leftLayout->addWidget(statusLabel_);
    root->addWidget(left, 0, 0);

    auto* divider = new QFrame;
    resources::MarkAs(divider, resources::Target::BoxView);
    divider->setFixedWidth(1);
    resources::SetLocal(divider, LocalProperty::BackgroundColor, "Divider");
    root->addWidget(divider, 0, 1);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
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
    auto datePicker = []() {
        auto* d = new QDateEdit;
        d->setCalendarPopup(true);
        d->setDisplayFormat(Q(kDateFormat));
        return d;
    };
    startDate_ = datePicker();
    endDate_ = datePicker();
    dates->addWidget(caption(QStringLiteral("First day")), 0, 0);
    dates->addWidget(startDate_, 0, 1);
    dates->addWidget(caption(QStringLiteral("Last day")), 0, 2);
    dates->addWidget(endDate_, 0, 3);
    dates->setColumnStretch(1, 1);
    dates->setColumnStretch(3, 1);
    form->addLayout(dates);
    auto nameRow = [&](const QString& text, const QString& placeholder) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(caption(text));
        auto* entry = new QLineEdit;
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
    switchTexts->addWidget(PlainLabel(
        QStringLiteral("Also plan the lunches, the outreach and the meetings with the pioneers and the elders."),
        "FontStep1", "TextMuted"));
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
    fullProgramPanel_->hide();
    form->addWidget(fullProgramPanel_);

    errorLabel_ = new QLabel;
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    resources::SetStyle(errorLabel_, "ErrorLabel");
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
    scroll_->setWidget(detailPanel_);
    scroll_->hide();
    root->addWidget(scroll_, 0, 2);

    emptyStateLabel_ = PlainLabel(QStringLiteral("Choose a visit on the left, or add a new one."), "FontStep8",
                                  "TextMuted");
    emptyStateLabel_->setAlignment(Qt::AlignCenter);
    emptyStateLabel_->setWordWrap(true);
    emptyStateLabel_->setContentsMargins(40, 0, 40, 0);
    root->addWidget(emptyStateLabel_, 0, 2);
    root->setColumnStretch(2, 1);

    connect(deleteButton_, &QPushButton::clicked, this, [this]() { OnDeleteClicked(); });
    connect(addButton_, &QPushButton::clicked, this, [this]() { OnAddClicked(); });
    connect(visitList_, &QListWidget::itemSelectionChanged, this, [this]() { OnVisitSelected(); });
    connect(addSlotButton_, &QPushButton::clicked, this, [this]() {
        if (!openVisit_) return;
        AddSlotEditor(entities::CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 0), std::nullopt, false));
        RefreshSlotsEmptyState();
    });
    connect(addOutreachButton_, &QPushButton::clicked, this, [this]() {
        if (!openVisit_) return;
        AddOutreachEditor(entities::CoOutreachSlot(DayOfWeek::Wednesday, TimeOfDay(9, 30),
                                                   entities::CoOutreachWith::Overseer,
                                                   entities::CoOutreachType::Targeted, std::nullopt, std::nullopt));
    });
    connect(saveButton_, &QPushButton::clicked, this, [this]() { OnSaveClicked(); });
    for (QLineEdit* entry : {overseerEntry_, spouseEntry_})
        connect(entry, &QLineEdit::returnPressed, this, [this]() { OnSaveClicked(); });
    setTabOrder(startDate_, endDate_);
    setTabOrder(endDate_, overseerEntry_);
    setTabOrder(overseerEntry_, spouseEntry_);
}

void CircuitOverseerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!openVisit_ && !busy_) Load();
}

void CircuitOverseerPage::SetBusy(bool busy) {
    busy_ = busy;
    saveButton_->setEnabled(!busy);
    deleteButton_->setEnabled(!busy);
    addButton_->setEnabled(!busy);
    visitList_->setEnabled(!busy);
}

void CircuitOverseerPage::Load(std::optional<Guid> reselect) {
    if (busy_ && !reselect) return;
    SetBusy(true);
    statusLabel_->setText(kLoadingText);
    auto* provider = &provider_;
    RunInBackground(
        this,
        [provider]() {
            auto repo = provider->GetRepository();
            Loaded loaded;
            loaded.people = core::events::VisitPeople::From(repo->People().GetAllPeople());
            if (auto profile = repo->Profile().GetRidedorudureProfile(); profile && profile->KingdomHallAddress)
                loaded.kingdomHallAddress = std::string(TrimAsciiSpace(*profile->KingdomHallAddress));
            loaded.visits = VisitPlanEditing::VisitsNewestFirst(repo->Events().GetAllRidedorudureEvents());
            return loaded;
        },
        [this, reselect](Loaded loaded) {
            SetBusy(false);
            ShowLoaded(std::move(loaded), reselect);
        },
        [this](std::exception_ptr failure) {
            // The previous rows and any open form stay.
            SetBusy(false);
            CrashLog::TryLogCrash(failure, CrashLog::kEventLabel);
            statusLabel_->setText(kLoadFailedPrefix + FailureText(failure));
        });
}

void CircuitOverseerPage::ShowLoaded(Loaded loaded, std::optional<Guid> reselect) {
    ShowEmptyState();
    people_ = std::move(loaded.people.People);
    hosts_ = std::move(loaded.people.Hosts);
    companions_ = std::move(loaded.people.Companions);
    kingdomHallAddress_ = std::move(loaded.kingdomHallAddress);
    visits_ = std::move(loaded.visits);
    loadedOnce_ = true;
    QSignalBlocker block(visitList_);
    visitList_->clear();
    rowIds_.clear();
    for (const auto& visit : visits_) {
        QString overseer = visit.CircuitOverseerName ? Q(visit.CircuitOverseerName) : kNoOverseerText;
        auto* item = new QListWidgetItem(Q(VisitPlanEditing::RangeLabel(visit)) + QLatin1Char('\n') + overseer);
        visitList_->addItem(item);
        rowIds_.push_back(visit.Id);
    }
    statusLabel_->setText(visits_.empty() ? kNoVisitsText : QString::number(visits_.size()) + kVisitCountText);
    block.unblock();
    if (reselect) {
        auto it = std::find(rowIds_.begin(), rowIds_.end(), *reselect);
        if (it != rowIds_.end()) visitList_->setCurrentRow(static_cast<int>(it - rowIds_.begin()));
    }
}

void CircuitOverseerPage::ShowEmptyState() {
    openVisit_ = nullptr;
    newVisit_.reset();
    scroll_->hide();
    emptyStateLabel_->show();
    deleteButton_->hide();
    QSignalBlocker block(visitList_);
    visitList_->clearSelection();
}

void CircuitOverseerPage::OnVisitSelected() {
    auto selected = visitList_->selectedItems();
    if (selected.isEmpty()) return;
    int row = visitList_->row(selected.first());
    if (row < 0 || row >= static_cast<int>(rowIds_.size())) return;
    auto it = std::find_if(visits_.begin(), visits_.end(),
                           [&](const RidedorudureEvent& v) { return v.Id == rowIds_[static_cast<std::size_t>(row)]; });
    if (it == visits_.end()) return;
    newVisit_.reset();
    openVisit_ = &*it;
    ShowDetail(*it);
}

void CircuitOverseerPage::OnAddClicked() {
    {
        QSignalBlocker block(visitList_);
        visitList_->clearSelection();
    }
    auto clock = SystemClock::Shared();
    newVisit_ = std::make_unique<RidedorudureEvent>(VisitPlanEditing::NewVisit(clock->Today(), clock->UtcNow()));
    openVisit_ = newVisit_.get();
    ShowDetail(*newVisit_);
}

void CircuitOverseerPage::ShowDetail(RidedorudureEvent& visit) {
    emptyStateLabel_->hide();
    scroll_->show();
    deleteButton_->setVisible(!newVisit_);
    errorLabel_->hide();
    startDate_->setDate(ToQDate(visit.StartDate));
    endDate_->setDate(ToQDate(core::events::RidedorudureEventRules::InclusiveEnd(visit)));
    overseerEntry_->setText(Q(visit.CircuitOverseerName));
    spouseEntry_->setText(Q(visit.CircuitOverseerSpouseName));
    slotEditors_.clear();
    ClearLayout(slotsPanel_);
    for (const auto& slot : visit.FieldServicePlan) AddSlotEditor(slot);
    RefreshSlotsEmptyState();
    BuildFullProgram(visit);
}

void CircuitOverseerPage::BuildFullProgram(const RidedorudureEvent& visit) {
    lunchEditors_.clear();
    ClearLayout(lunchPanel_);
    for (const auto& day : VisitPlanEditing::LunchDays()) {
        auto editor = std::make_unique<LunchEditor>(
            day.Day, Q(day.Label), VisitPlanEditing::LunchPersonFor(visit, day.Day),
            [this](Optional<Guid> id) { return NameOf(id); },
            [this](const QString& title, Optional<Guid> current, std::function<void(Optional<Guid>)> done) {
                PickFrom(title, people_, current, std::move(done));
            });
        lunchPanel_->addWidget(editor->View());
        lunchEditors_.push_back(std::move(editor));
    }
    outreachEditors_.clear();
    ClearLayout(outreachPanel_);
    for (const auto& slot : visit.OutreachPlan) AddOutreachEditor(slot);
    auto meeting = [](const auto& stored, DayOfWeek day) {
        return stored ? entities::CoFieldServiceSlot(stored->Day, stored->Time, stored->HostId, stored->HostIsKingdomHall)
                      : entities::CoFieldServiceSlot(day, TimeOfDay(18, 0), std::nullopt, false);
    };
    ClearLayout(pioneerPanel_);
    pioneerEditor_ = NewMeetingEditor(meeting(visit.PioneerMeeting, DayOfWeek::Thursday));
    pioneerPanel_->addWidget(pioneerEditor_->View());
    ClearLayout(eldersPanel_);
    eldersEditor_ = NewMeetingEditor(meeting(visit.EldersMeeting, DayOfWeek::Saturday));
    eldersPanel_->addWidget(eldersEditor_->View());
}

std::unique_ptr<SlotEditor> CircuitOverseerPage::NewMeetingEditor(const entities::CoFieldServiceSlot& slot) {
    auto editor = std::make_unique<SlotEditor>(
        slot, VisitPlanEditing::WeekDays(),
        [this](Optional<Guid> current, std::function<void(std::optional<HostChoice>)> done) {
            PickHost(current, std::move(done));
        },
        false, kNoHostText);
    editor->SetHostLabel(HostText(slot.HostId, slot.HostIsKingdomHall));
    return editor;
}

void CircuitOverseerPage::AddSlotEditor(const entities::CoFieldServiceSlot& slot) {
    auto editor = std::make_unique<SlotEditor>(
        slot, VisitPlanEditing::WeekDays(),
        [this](Optional<Guid> current, std::function<void(std::optional<HostChoice>)> done) {
            PickHost(current, std::move(done));
        },
        true, kNoHostText);
    SlotEditor* raw = editor.get();
    editor->RemoveRequested = [this, raw]() {
        auto it = std::find_if(slotEditors_.begin(), slotEditors_.end(), [&](const auto& e) { return e.get() == raw; });
        if (it == slotEditors_.end()) return;
        raw->View()->deleteLater();
        slotsPanel_->removeWidget(raw->View());
        slotEditors_.erase(it);
        RefreshSlotsEmptyState();
    };
    editor->SetHostLabel(HostText(slot.HostId, slot.HostIsKingdomHall));
    slotsPanel_->addWidget(editor->View());
    slotEditors_.push_back(std::move(editor));
}

void CircuitOverseerPage::RefreshSlotsEmptyState() { noSlotsLabel_->setVisible(slotEditors_.empty()); }

void CircuitOverseerPage::AddOutreachEditor(const entities::CoOutreachSlot& slot) {
    auto pick = [this](const std::vector<entities::Person>* from) {
        return [this, from](const QString& title, Optional<Guid> current, std::function<void(Optional<Guid>)> done) {
            PickFrom(title, *from, current, std::move(done));
        };
    };
    auto editor = std::make_unique<OutreachEditor>(slot, [this](Optional<Guid> id) { return NameOf(id); },
                                                   pick(&companions_), pick(&people_));
    OutreachEditor* raw = editor.get();
    editor->RemoveRequested = [this, raw]() {
        auto it = std::find_if(outreachEditors_.begin(), outreachEditors_.end(),
                               [&](const auto& e) { return e.get() == raw; });
        if (it == outreachEditors_.end()) return;
        raw->View()->deleteLater();
        outreachPanel_->removeWidget(raw->View());
        outreachEditors_.erase(it);
    };
    outreachPanel_->addWidget(editor->View());
    outreachEditors_.push_back(std::move(editor));
}

QString CircuitOverseerPage::HostText(Optional<Guid> hostId, bool kingdomHall) const {
    if (kingdomHall) {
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

QString CircuitOverseerPage::NameOf(Optional<Guid> personId) const {
    if (!personId) return kNobodyText;
    for (const auto& p : people_)
        if (p.Id == *personId) return Q(p.DisplayName);
    return kNobodyText;
}

void CircuitOverseerPage::PickHost(Optional<Guid> current, std::function<void(std::optional<HostChoice>)> done) {
    auto* picker = new dialogs::PersonPickerPage(kHostTitle, PageTitle(), kHostSubheading, hosts_, std::nullopt, {},
                                                 current, true, true, this);
    picker->Show([this, done = std::move(done)](std::optional<dialogs::PersonPickResult> result) {
        if (!result) return done(std::nullopt);
        Optional<Guid> host = result->IsKingdomHall ? std::nullopt : result->PersonId;
        done(HostChoice{host, result->IsKingdomHall, HostText(host, result->IsKingdomHall)});
    });
}

void CircuitOverseerPage::PickFrom(const QString& title, const std::vector<entities::Person>& people,
                                   Optional<Guid> current, std::function<void(Optional<Guid>)> done) {
    auto* picker = new dialogs::PersonPickerPage(title, PageTitle(), QString(), people, std::nullopt, {}, current,
                                                 false, false, this);
    picker->Show([current, done = std::move(done)](std::optional<dialogs::PersonPickResult> result) {
        done(result ? result->PersonId : current);
    });
}

core::events::VisitForm CircuitOverseerPage::ReadForm() const {
    Date today = SystemClock::Shared()->Today();
    core::events::VisitForm form;
    form.FirstDay = FromQDate(startDate_->date(), today);
    form.LastDay = FromQDate(endDate_->date(), today);
    form.OverseerName = overseerEntry_->text().toStdString();
    form.SpouseName = spouseEntry_->text().toStdString();
    for (const auto& e : slotEditors_) form.Slots.push_back(e->Input());
    for (const auto& e : lunchEditors_) form.Lunches.emplace_back(e->Day(), e->PersonId());
    for (const auto& e : outreachEditors_) form.Outreach.push_back(e->Input());
    if (pioneerEditor_) form.PioneerMeeting = pioneerEditor_->Input();
    if (eldersEditor_) form.EldersMeeting = eldersEditor_->Input();
    return form;
}

void CircuitOverseerPage::Fail(const QString& message) {
    errorLabel_->setText(message);
    errorLabel_->show();
}

void CircuitOverseerPage::OnSaveClicked() {
    if (!openVisit_ || busy_) return;
    std::string error;
    if (!VisitPlanEditing::ApplyForm(*openVisit_, ReadForm(), settings_.FullCircuitOverseerProgram(),
                                     SystemClock::Shared()->UtcNow(), error)) {
        Fail(Q(error));
        return;
    }
    errorLabel_->hide();
    SetBusy(true);
    statusLabel_->setText(kSavingText);
    auto* provider = &provider_;
    RidedorudureEvent visit = *openVisit_;
    Guid id = visit.Id;
    RunInBackground(
        this, [provider, visit]() { provider->GetRepository()->Events().SaveRidedorudureEvent(visit); },
        [this, id]() {
            SetBusy(false);
            Load(id);
        },
        [this](std::exception_ptr failure) {
            // The form keeps every value typed; the user may save again.
            SetBusy(false);
            CrashLog::TryLogCrash(failure, CrashLog::kEventLabel);
            statusLabel_->clear();
            Fail(kSaveFailedPrefix + FailureText(failure));
        });
}

void CircuitOverseerPage::OnDeleteClicked() {
    if (!openVisit_ || newVisit_ || busy_) return;
    QString range = Q(VisitPlanEditing::RangeLabel(*openVisit_));
    if (!dialogs_.Confirm(this, kDeleteWord, kDeleteOpening + range + kDeleteClosing, kDeleteWord, kCancelWord))
        return;
    SetBusy(true);
    auto* provider = &provider_;
    Guid id = openVisit_->Id;
    RunInBackground(
        this, [provider, id]() { provider->GetRepository()->Events().DeleteRidedorudureEvent(id); },
        [this]() {
            SetBusy(false);
            Load();
        },
        [this](std::exception_ptr failure) {
            SetBusy(false);
            CrashLog::TryLogCrash(failure, CrashLog::kEventLabel);
            statusLabel_->setText(kDeleteFailedPrefix + FailureText(failure));
        });
}

}  // namespace tavrel::app::circuit_overseer
