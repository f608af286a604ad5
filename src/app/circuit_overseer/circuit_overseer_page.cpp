/*
 * Runs the page on which circuit overseer visits are listed, edited, added and deleted. It joins a
 * list panel and a form panel through callbacks and keeps one open visit, which lies either in the
 * loaded list or in a separate new one. Reads run in the background and come back as one bundle;
 * saves and deletes go through a serial queue, and each success reads the list again. Replacing
 * the list invalidates the pointer to the open visit, so the form is closed before new rows move
 * in.
 */
#include "app/circuit_overseer/circuit_overseer_page.h"

#include <QListWidget>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <utility>

#include "app/dialogs/dialogs.h"
#include "app/resources/theme.h"
#include "app/services/failure_report.h"
#include "app/services/background.h"
#include "app/services/crash_log.h"
#include "app/services/settings_app_preferences.h"
#include "app/services/serial_work.h"
#include "app/widgets/announcement.h"
#include "app/widgets/date_field.h"
#include "app/widgets/list_tab_stop.h"
#include "core/common/clock.h"
#include "core/common/text_scan.h"

namespace tavrel::app::circuit_overseer {

using core::events::VisitPlanEditing;
using entities::RidedorudureEvent;
using resources::LocalProperty;

namespace {


}  // namespace

// All that one background read brings back. It is handed over by value, so the main thread needs
// no repository to fill the panels.
struct CircuitOverseerPage::Loaded {
    core::events::VisitPeople people;
    Text kingdomHallAddress;
    std::vector<RidedorudureEvent> visits;
};

CircuitOverseerPage::CircuitOverseerPage(FieldServiceRepositoryProvider& provider, AppSettings& settings,
                                         dialogs::IDialogs& dialogs, QWidget* parent)
    : QWidget(parent), provider_(provider), settings_(settings), dialogs_(dialogs) {
    setWindowTitle(kTitle);
    auto* root = new QGridLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    list_ = new VisitListPanel;
    root->addWidget(list_, 0, 0);
    auto* divider = new QFrame;
    resources::MarkAs(divider, resources::Target::BoxView);
    divider->setFixedWidth(1);
    resources::SetLocal(divider, LocalProperty::BackgroundColor, "Divider");
    root->addWidget(divider, 0, 1);
    form_ = new VisitFormPanel(kTitle);
    root->addWidget(form_, 0, 2);
    // Shares a grid cell with the form; ShowDetail hides it and ShowEmptyState brings it back.
    emptyStateLabel_ =
        PlainLabel(QStringLiteral("Choose a visit on the left, or add a new one."), "FontStep8", "TextMuted");
    emptyStateLabel_->setAlignment(Qt::AlignCenter);
    emptyStateLabel_->setWordWrap(true);
    emptyStateLabel_->setContentsMargins(40, 0, 40, 0);
    root->addWidget(emptyStateLabel_, 0, 2);
    root->setColumnStretch(2, 1);

    // Set before the handler below is attached, so putting the stored value in the switch can't be
    // taken for a change by the user and written back.
    form_->SetFullProgramme(settings_.FullCircuitOverseerProgram());
    // The switch shows what is stored: a write that failed (told once by the preferences) puts it back.
    form_->FullProgrammeToggled = [this](bool on) {
        if (!settings_.SetFullCircuitOverseerProgram(on))
            form_->SetFullProgramme(settings_.FullCircuitOverseerProgram());
    };
    form_->SaveRequested = [this]() { OnSaveClicked(); };
    form_->Edited = [this]() {
        RecheckForm();
        ShowPending();
    };
    list_->Selected = [this](Guid id) { OnVisitSelected(id); };
    list_->AddRequested = [this]() { OnAddClicked(); };
    list_->DeleteRequested = [this]() { OnDeleteClicked(); };
    hold_ = widgets::ListHold({list_->List(), form_});
    work_ = new SerialWork(this);
    failedSaves_ = std::make_unique<widgets::FailedSaves>(list_->StatusLabel());
}

CircuitOverseerPage::~CircuitOverseerPage() = default;

// Hands over the queue that holds the saves and deletes; a background load is not part of it.
void CircuitOverseerPage::StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                              std::stop_token end) {
    StopWorkForClose(*work_, *failedSaves_, std::move(ended), std::move(end));
}

// Input counts as unsaved only while a visit is open, its form differs and no save is under way.
// During a save the values are already on their way to the database, so nothing is reported.
QString CircuitOverseerPage::UnsavedInput() const {
    return !saving_ && openVisit_ && form_->HasChanges() ? kUnsavedInputText : QString();
}

// True means that a save is running or was started just now, not that it has succeeded. It is
// false when no visit is open, the form is refused, or the page is busy with something else.
bool CircuitOverseerPage::SaveUnsaved() { return saving_ || OnSaveClicked(); }

// Switches the status between the pending note and the visit count. The count comes back only if
// the pending note is what stands there, so a failure or loading text is not overwritten.
void CircuitOverseerPage::ShowPending() {
    const QLabel* status = list_->StatusLabel();
    if (!UnsavedInput().isEmpty())
        list_->SetStatus(kPendingText);
    else if (status->text() == kPendingText)
        list_->SetStatus(visits_.empty() ? VisitListPanel::kNoVisitsText
                                         : QString::number(visits_.size()) + VisitListPanel::kVisitCountText);
}

void CircuitOverseerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An open form stays, unless a restore or reset replaced the database it was opened on; the list is read
    // again only when something was saved since.
    if (busy_) return;
    // Two cases call for a read: the database was replaced, which also drops an open form, or
    // something was saved since and no form is open. With an open form over the same database,
    // nothing is read and the typed values stay.
    if (!loaded_.IsCurrent(provider_) || (!openVisit_ && !loaded_.IsUnchanged(provider_))) Load();
}

void CircuitOverseerPage::SetBusy(bool busy) {
    busy_ = busy;
    busyKeys_.Toggle(busy, [&] {
        form_->SetBusy(busy);
        list_->SetBusy(busy);
    });
}

// Reads people, address and visits afresh. An id means the call follows a save and that visit is
// to be shown again; without one, a busy page ignores the call.
void CircuitOverseerPage::Load(std::optional<Guid> reselect) {
    if (busy_ && !reselect) return;
    SetBusy(true);
    list_->SetStatus(kLoadingText);
    auto* provider = &provider_;
    // Taken before the read starts, so that a change made while it runs is not mistaken for one
    // already loaded.
    const auto database = core::storage::LoadedGeneration::Now(provider_);
    RunInBackground(
        this,
        [provider]() {
            auto repo = provider->GetRepository();
            Loaded loaded;
            loaded.people = core::events::VisitPeople::From(repo->People().GetAllPeople());
            if (auto profile = repo->Profile().GetRidedorudureProfile();
                profile && profile->KingdomHallAddress)
                loaded.kingdomHallAddress = std::string(TrimAsciiSpace(*profile->KingdomHallAddress));
            loaded.visits = VisitPlanEditing::VisitsNewestFirst(repo->Events().GetAllRidedorudureEvents());
            return loaded;
        },
        [this, reselect, database](Loaded loaded) {
            loaded_.Loaded(database);
            SetBusy(false);
            ShowLoaded(std::move(loaded), reselect);
        },
        [this](std::exception_ptr failure) {
            // The previous rows and any open form stay.
            SetBusy(false);
            // The row noted by a delete belongs to this load. If it stayed, a later unrelated load
            // would move the focus and announce the removal then.
            standAfterRemoval_.reset();
            CrashLog::TryLogCrash(failure, CrashLog::kEventLabel);
            list_->SetStatus(kLoadFailedPrefix + FailureText(failure));
        });
}

// Replaces the content of both panels, and then settles where the keyboard focus goes after a save
// or a delete.
void CircuitOverseerPage::ShowLoaded(Loaded loaded, std::optional<Guid> reselect) {
    // The visit shown again after its save keeps the keys where they were in its form (on its Save).
    QWidget* keys = window()->focusWidget();
    // Remembered only when the focus was inside the form after a save. The QPointer turns null if
    // the widget is deleted while the panels are refilled, which the check below relies on.
    QPointer<QWidget> kept = reselect && keys && form_->isAncestorOf(keys) ? keys : nullptr;
    // Has to come before the visits are replaced: the open visit may point into the old vector,
    // and this clears that pointer.
    ShowEmptyState();
    form_->SetPeople(std::move(loaded.people), std::move(loaded.kingdomHallAddress));
    visits_ = std::move(loaded.visits);
    list_->ShowVisits(visits_);
    if (reselect) list_->Select(*reselect);
    // A hidden or disabled field can't usefully take the focus, so it is restored only if the form
    // shows it again.
    if (kept && kept->isVisible() && kept->isEnabled()) kept->setFocus(Qt::OtherFocusReason);
    // After a save, what the list now holds is spoken, as read back from the database.
    if (reselect) widgets::Announce(list_, list_->StatusLabel()->text());
    // Taking the row out clears it in the same step, so the focus move and the spoken text happen
    // once per delete.
    if (auto row = std::exchange(standAfterRemoval_, std::nullopt))
        widgets::StandAfterRemoval(list_->List(), *row, 0, list_->AddButton(),
                                   QStringLiteral("%1 %2.").arg(removedText_, list_->StatusLabel()->text()));
}

// Drops the open visit, including a new one that was never saved, and brings the panels back to
// nothing chosen.
void CircuitOverseerPage::ShowEmptyState() {
    openVisit_ = nullptr;
    newVisit_.reset();
    form_->Close();
    emptyStateLabel_->show();
    list_->SetDeleteVisible(false);
    list_->ClearSelection();
}

// An id that is no longer in the list is ignored. Otherwise an unsaved new visit is given up and
// the open visit points straight into the vector, so the vector must not be resized while the form
// is open.
void CircuitOverseerPage::OnVisitSelected(Guid id) {
    auto it =
        std::find_if(visits_.begin(), visits_.end(), [&](const RidedorudureEvent& v) { return v.Id == id; });
    if (it == visits_.end()) return;
    newVisit_.reset();
    openVisit_ = &*it;
    ShowDetail(*it);
}

// The new visit is kept apart from the list until it is saved. Clearing the selection comes first,
// so that no row seems to belong to the form.
void CircuitOverseerPage::OnAddClicked() {
    list_->ClearSelection();
    auto clock = SystemClock::Shared();
    newVisit_ =
        std::make_unique<RidedorudureEvent>(VisitPlanEditing::NewVisit(clock->Today(), clock->UtcNow()));
    openVisit_ = newVisit_.get();
    ShowDetail(*newVisit_);
    form_->FocusFirstField();
}

void CircuitOverseerPage::ShowDetail(RidedorudureEvent& visit) {
    emptyStateLabel_->hide();
    // A new visit has nothing stored to delete, so the button shows only for visits from the list.
    list_->SetDeleteVisible(!newVisit_);
    form_->ShowVisit(visit);
    ShowPending();
}

// Returns whether a save was queued. The outcome arrives later in the callbacks, which release the
// page.
bool CircuitOverseerPage::OnSaveClicked() {
    if (!openVisit_ || busy_) return false;
    // The check also writes the form's values into the open visit, so the copy taken below already
    // holds them.
    if (auto refusal = FormRefusal(*openVisit_)) {
        // Remembered so that RecheckForm can tell this refusal from other messages in the same
        // label.
        shownCheck_ = refusal->message;
        form_->Refuse(refusal->field, shownCheck_);
        return false;
    }
    shownCheck_.clear();
    form_->HideError();
    SetBusy(true);
    saving_ = true;
    list_->SetStatus(kSavingText);
    auto* provider = &provider_;
    // The job works on its own copy, since it runs on another thread while the page keeps the
    // original.
    RidedorudureEvent visit = *openVisit_;
    Guid id = visit.Id;
    work_->QueueSave(
        [provider, visit](std::stop_token stop) {
            provider->GetRepository()->Events().SaveRidedorudureEvent(visit, stop);
        },
        [this, id]() {
            saving_ = false;
            SetBusy(false);
            Load(id);
        },
        [this](std::exception_ptr failure) {
            // The form keeps every value typed; the user may save again.
            saving_ = false;
            SetBusy(false);
            CrashLog::TryLogCrash(failure, CrashLog::kEventLabel);
            list_->SetStatus(QString());
            const QString message = kSaveFailedPrefix + FailureText(failure);
            // Shown at the form's error label and not at the list's status line, next to the
            // values that can be saved again.
            failedSaves_->Show(message, form_->ErrorLabel());
            form_->ShowError(message);
        });
    return true;
}

// Dates that can't be read are refused first, before the form is applied. A returned refusal names
// the message and the field to point at; an empty result means the values are now in the visit
// passed in.
std::optional<CircuitOverseerPage::Refusal> CircuitOverseerPage::FormRefusal(RidedorudureEvent& visit) const {
    if (QString invalid = form_->InvalidDates(); !invalid.isEmpty()) return Refusal{invalid, form_->FirstInvalidDate()};
    std::string error;
    core::events::VisitFormFault fault;
    if (!VisitPlanEditing::ApplyForm(visit, form_->Read(), settings_.FullCircuitOverseerProgram(),
                                     SystemClock::Shared()->UtcNow(), error, &fault))
        return Refusal{Q(error), form_->FieldOf(fault)};
    return std::nullopt;
}

// Only the form's own refusal follows the input; a failed save's message stays until the next Save. The keys
// stay where the user types.
void CircuitOverseerPage::RecheckForm() {
    QLabel* label = form_->ErrorLabel();
    if (!openVisit_ || label->isHidden() || label->text() != shownCheck_) return;
    // The check writes into the visit it is given, so it gets a copy here; the open visit takes
    // the values only when the user saves.
    RidedorudureEvent trial = *openVisit_;
    if (auto refusal = FormRefusal(trial)) {
        shownCheck_ = refusal->message;
        form_->FollowRefusal(shownCheck_);
    } else {
        shownCheck_.clear();
        form_->HideError();
    }
}

void CircuitOverseerPage::OnDeleteClicked() {
    // Only a stored visit can be deleted, so from here on the open visit is known to lie inside
    // the list's vector.
    if (!openVisit_ || newVisit_ || busy_) return;
    QString range = Q(VisitPlanEditing::RangeLabel(*openVisit_));
    if (!dialogs_.Confirm(this, kDeleteWord, kDeleteOpening + range + kDeleteClosing, kDeleteWord, kCancelWord,
                          dialogs::ConfirmLook::Destructive))
        return;
    SetBusy(true);
    auto* provider = &provider_;
    Guid id = openVisit_->Id;
    // The distance from the start of the vector is the row: the third visit gives 2. It is worked
    // out now because the reload after the delete replaces the vector.
    const int row = static_cast<int>(openVisit_ - visits_.data());
    work_->QueueSave(
        [provider, id](std::stop_token stop) { provider->GetRepository()->Events().DeleteRidedorudureEvent(id, stop); },
        [this, row, range]() {
            SetBusy(false);
            // Left for the coming load, which places the focus near the removed row once the new
            // list is shown.
            standAfterRemoval_ = row;
            removedText_ = QStringLiteral("The visit of %1 was deleted.").arg(range);
            Load();
        },
        [this](std::exception_ptr failure) {
            // The visit and its form stay open, since the list is read again only after a delete
            // that succeeded.
            SetBusy(false);
            CrashLog::TryLogCrash(failure, CrashLog::kEventLabel);
            failedSaves_->Show(kDeleteFailedPrefix + FailureText(failure));
        });
}

}  // namespace tavrel::app::circuit_overseer
