/*
 * Joins the people list to the store: the constructor lays out the widgets and wires their
 * signals, and each action then queues a worker step through work_ with callbacks that update the
 * model and the status line. Load, import, add and remove all end in Apply, which replaces rows,
 * groups and eligibility together and then rebuilds the filter and the summary. A single edited
 * setting takes a shorter path: it is saved alone and settled in the model. Worker steps capture
 * the provider, the clock and plain values, while widgets and the model are touched in the
 * callbacks. Since Apply writes the summary into the status line, a message of an action has to be
 * set after it.
 */
#include "app/people/people_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "app/widgets/dialog_frame.h"
#include "app/dialogs/dialogs.h"
#include "app/people/people_import_flow.h"
#include "app/people/people_layout.h"
#include "app/people/people_list.h"
#include "app/people/people_model.h"
#include "app/people/people_page_texts.h"
#include "app/people/person_edit_page.h"
#include "app/resources/theme.h"
#include "app/services/failure_report.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/list_tab_stop.h"
#include "app/widgets/page_look.h"
#include "core/people/people_texts.h"
#include "core/storage/repository_provider.h"

namespace tavrel::app::people {

using namespace widgets;
using core::people::PeopleLoad;
using core::people::PersonField;
using core::people::PersonRow;

namespace {

// The stored name is UTF-8, which fromStdString decodes.
QString NameOf(const PersonRow& row) { return QString::fromStdString(row.Name); }

}  // namespace

// The worker, the model and the widgets get this page as their direct or indirect parent, so Qt
// deletes them with it. The provider and the dialogs are held by reference and must outlive the
// page. The eligibility starts as an empty object, not a null pointer, so a save can dereference
// it even before the first load.
PeoplePage::PeoplePage(FieldServiceRepositoryProvider& provider, dialogs::IDialogs& dialogs,
                       std::shared_ptr<const IClock> clock, QWidget* parent)
    : QWidget(parent),
      provider_(provider),
      dialogs_(dialogs),
      clock_(std::move(clock)),
      work_(new SerialWork(this)),
      eligibility_(std::make_shared<core::scheduling::FieldServiceEligibility>()),
      model_(new PeopleModel(this)) {
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("peoplePage"));
    auto* root = new QVBoxLayout(this);
    // No outer margin, so the header band reaches the edges of the page; the header row and the
    // status label bring their own insets.
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("headerBand"));
    SetBackground(header, kHeaderBackground);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 12, 18, 12);
    headerRow->setSpacing(12);
    auto* searchBox = new QFrame(header);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    searchBox->setFixedHeight(34);
    SetOutlined(searchBox, kSearchBackground);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 0, 10, 0);
    search_ = new QLineEdit(searchBox);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Search by name, address or group"));
    search_->setAccessibleName(QStringLiteral("Search people"));
    search_->setClearButtonEnabled(true);
    SetText(search_, kPrimaryText, kBodySize);
    searchRow->addWidget(search_);
    // The stretch of 1 gives the search box the spare width, while the two buttons keep their
    // natural size.
    headerRow->addWidget(searchBox, 1, Qt::AlignVCenter);
    importButton_ = new QPushButton(QStringLiteral("Import\u2026"), header);
    importButton_->setObjectName(QStringLiteral("importButton"));
    resources::SetStyle(importButton_, "SubtleButton");
    resources::SetLocal(importButton_, resources::LocalProperty::FontSize, kBodySize);
    add_ = new QPushButton(QStringLiteral("Add person"), header);
    add_->setObjectName(QStringLiteral("addButton"));
    resources::SetStyle(add_, "CompactButton");
    headerRow->addWidget(importButton_);
    headerRow->addWidget(add_);
    root->addWidget(header);

    // The model reports edits and remove clicks through these two handlers; the row they carry is
    // an index into Rows(), not a position in the filtered list.
    model_->SetHandlers([this](const PeopleModel::Edit& edit) { OnEdited(edit); },
                        [this](int row) { OnRemoveClicked(row); });
    list_ = new PeopleList(model_, this);
    widgets::TellTickChanges(list_);
    // The text for an empty list belongs to the list; the page only keeps a pointer to show or
    // hide it.
    empty_ = list_->EmptyText();
    root->addWidget(list_, 1);

    busy_ = MakeBusyIndicator(this);
    // The flow gets the page's own work queue, so its store work takes turns with loads and saves.
    // The handlers capture the page and read importFlow_ and status_ when called; status_ is
    // created further down, so no handler may run before this constructor has got past that point.
    importFlow_ = new PeopleImportFlow(this, provider_, dialogs_, clock_, *work_, importButton_,
                                       {[this](PeopleLoad load) { Apply(std::move(load)); },
                                        [this](const QString& text) {
                                            // Spoken at a pace while the import runs; its end, always.
                                            if (importFlow_->IsRunning())
                                                importProgress_.Show(status_, text);
                                            else
                                                widgets::ShowAndAnnounce(status_, text);
                                        },
                                        list_});
    root->addWidget(busy_);
    status_ = MakeStatusLabel(this, QMargins(18, 8, 18, 8));
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 0, kSideMargin, 0);
    foot->setSpacing(0);
    foot->addWidget(status_, 1);
    foot->addWidget(importFlow_->CancelButton(), 0, Qt::AlignVCenter);
    root->addLayout(foot);

    // The result of a search is spoken once the typing pauses, not on each letter.
    auto* searchPause = new QTimer(this);
    searchPause->setSingleShot(true);
    searchPause->setInterval(kSearchPauseMs);
    connect(searchPause, &QTimer::timeout, this, [this] {
        // Speaks only if the line still holds the summary. When a failure or import progress has
        // replaced it during the pause, that text is not spoken a second time as if it were the
        // search's result.
        if (status_->text() == SummaryText()) widgets::Announce(status_, status_->text());
    });
    connect(search_, &QLineEdit::textChanged, this, [this, searchPause] {
        ApplyFilter();
        list_->ShowCurrent();
        // What it shows of how many; while no list could be loaded the failure stays, and while an import
        // runs its progress.
        if (!loadFailed_ && !importFlow_->IsRunning()) ShowSummary();
        // Starting a running timer restarts it: letters typed at 0, 300 and 600 ms lead to one
        // timeout at 1300 ms.
        searchPause->start();
    });
    connect(add_, &QPushButton::clicked, this, [this] { OnAddClicked(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { importFlow_->Start(); });
    connect(work_, &SerialWork::BusyChanged, busy_, &QWidget::setVisible);
    setTabOrder(search_, importButton_);
    setTabOrder(importButton_, add_);
    setTabOrder(add_, list_);
    setStyleSheet(PageGeometrySheet());
    hold_ = ListHold({list_});
    // Needs the status label, so it is made only once that exists.
    failedSaves_ = std::make_unique<FailedSaves>(status_);
}

const std::vector<PersonRow>& PeoplePage::Rows() const { return model_->Rows(); }
const core::people::GroupCatalog& PeoplePage::Groups() const { return model_->Groups(); }
QPushButton* PeoplePage::CancelImportButton() const { return importFlow_->CancelButton(); }
// Ends the page's work in order: the import first, then the loads, then the wait for the saves.
// StopWorkForClose receives `ended` and the failed saves, and it must run once. With a running
// import the flow holds whenSaved and this method leaves the call to it; without one it is called
// here directly.
void PeoplePage::StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                              std::stop_token end) {
    work_->EndWhen(end);
    auto whenSaved = [this, ended = std::move(ended), end] { StopWorkForClose(*work_, *failedSaves_, ended, end); };
    const bool importing = importFlow_->StopForClose(whenSaved);
    work_->StopAll();  // a load ends early; the saves run whole, unless the close stops waiting for them
    if (!importing) whenSaved();
}

void PeoplePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. The page was not left for another one then, so nothing is read again.
    if (event->spontaneous()) return;
    // Rows of a database that a restore or reset replaced, or none after a failed load: load them anew.
    if (!loaded_.IsCurrent(provider_)) {
        // A second show while the first load is still queued or running must not queue another.
        if (!loading_) Load();
    } else {
        // The rows are still those of this database, but groups can be edited elsewhere, so just
        // these are refreshed.
        ReloadGroups();
    }
}

void PeoplePage::Load(std::function<void()> then) {
    loading_ = true;
    // Taken before the step is queued. If the database is replaced while the load waits or runs,
    // the older number is recorded and the rows do not pass for those of the new database.
    const std::uint64_t generation = provider_.Generation();
    work_->Queue(
        [provider = &provider_](std::stop_token stop) {
            return core::people::LoadPeople(*provider->GetRepository(), stop);
        },
        [this, then, generation](PeopleLoad load) {
            loading_ = false;
            loaded_.Loaded(generation);
            Apply(std::move(load));
            if (then) then();
        },
        [this](std::exception_ptr e) {
            loading_ = false;
            // The generation is not recorded here, so the next show tries again. Rows of an
            // earlier load stay in the list.
            loadFailed_ = true;
            if (Rows().empty()) empty_->hide();  // not empty: unknown
            ShowFailure(QStringLiteral("The people could not be loaded"), e);
        },
        true);
}

// Takes over a complete load result. The failure flag is cleared first because ApplyFilter reads
// it, and the model is reset before filtering because the search runs over Rows(). The summary
// comes last, as it counts what the filter left shown.
void PeoplePage::Apply(PeopleLoad load) {
    loadFailed_ = false;
    *eligibility_ = std::move(load.Eligibility);
    model_->Reset(std::move(load.Rows), std::move(load.Groups));
    list_->MeasureNames();
    ApplyFilter();
    ShowSummary();
}

void PeoplePage::ReloadGroups() {
    work_->Queue(
        [provider = &provider_] {
            return provider->GetRepository()->GroupsAndLinks().GetAllServiceGroups({});
        },
        [this](std::vector<core::entities::ServiceGroup> groups) {
            // Compared before the groups change, because SummaryText counts them. If 4 groups
            // become 5, a comparison made afterwards would fail and the line would keep the old
            // count. Any other message in the line is left standing.
            const bool summaryShown = status_->text() == SummaryText();
            model_->SetGroups(core::people::GroupCatalog::From(std::move(groups)));
            if (summaryShown) ShowSummary();  // the groups may have changed on another page
        },
        [this](std::exception_ptr e) { ShowFailure(QStringLiteral("The groups could not be loaded"), e); });
}

// The last argument tells whether a search is active; a search of spaces alone counts as none. The
// text is built from the current model and search on each call, so comparing it with the status
// line tells whether that line is an up-to-date summary.
QString PeoplePage::SummaryText() const {
    return ToQString(core::people::PeopleSummaryText(
        static_cast<std::size_t>(model_->ShownCount()), Rows().size(),
        static_cast<std::size_t>(Groups().Count()), !search_->text().trimmed().isEmpty()));
}

void PeoplePage::ShowSummary() { status_->setText(SummaryText()); }

// The result counts all loaded rows, shown or not; ListRowOf turns it into a position in the
// filtered list. The scan is linear, and the index holds only until the next load.
int PeoplePage::RowOf(const Guid& personId) const {
    const auto& rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Id == personId) return static_cast<int>(i);
    return -1;
}

// The model gives a negative list row for a person the search hides.
bool PeoplePage::IsRowShown(int index) const { return model_->ListRowOf(index) >= 0; }

void PeoplePage::ApplyFilter() {
    auto shown = rowSearch_.Matching(Rows(), search_->text().toStdString(), Groups());
    empty_->setVisible(shown.empty() && !loadFailed_);  // after a failed load, not known to be empty
    model_->Show(std::move(shown));
}

// Queues the save of one changed setting and tells the model how it ended, so that it can settle
// the edit as stored or as failed. The list is not reloaded. The person's name is copied now,
// since the rows may have been replaced by the time a failure arrives.
void PeoplePage::OnEdited(const PeopleModel::Edit& edit) {
    ShowSummary();  // what the status said of an earlier action no longer describes the list
    work_->QueueSave(
        [provider = &provider_, eligibility = eligibility_, clock = clock_, edit](std::stop_token stop) {
            return core::people::SavePersonSetting(*provider->GetRepository(), *eligibility, edit.Id,
                                                   edit.Field, edit.Value, edit.GroupId, *clock, stop);
        },
        [this, edit](bool) { model_->Settle(edit, true); },
        [this, edit, name = NameOf(Rows()[static_cast<std::size_t>(edit.Row)])](std::exception_ptr e) {
            model_->Settle(edit, false);
            ShowSaveFailure(QStringLiteral("The change to %1 was not saved").arg(name), e);
        });
}

// Reads the groups, opens the form, then saves and reloads. adding_ stays true through all of it,
// so each way out has to clear it: a cancelled form, a finished save, a failed save and a failed
// reading of the groups. A path that forgot it would leave the button without effect.
void PeoplePage::OnAddClicked() {
    // Add keeps the keys while its form is open: disabled, it would hand them to the list, where they would
    // land on the first row's group after the form (a typed space then opens that row's drop-down).
    if (adding_) return;
    adding_ = true;
    work_->Queue(
        [provider = &provider_] {
            return provider->GetRepository()->GroupsAndLinks().GetAllServiceGroups({});
        },
        [this](std::vector<core::entities::ServiceGroup> groups) {
            // The form stays open after this callback returns and `groups` is gone; its
            // constructor copies the ids and names it needs. It deletes itself when closed.
            auto* dialog = new PersonEditPage(groups, this);
            dialog->Show([this](std::optional<core::people::NewPerson> input) {
                if (!input) {
                    adding_ = false;
                    return;
                }
                const QString name = QString::fromStdString(input->Name);
                work_->QueueSave(
                    [provider = &provider_, input = *input, clock = clock_](std::stop_token stop) {
                        // Saving and reloading form one worker step on one repository, so the
                        // result handed back already contains the new person and no other step
                        // comes between.
                        auto repository = provider->GetRepository();
                        repository->People().SavePerson(core::people::MakeNewPerson(input, *clock), stop);
                        return core::people::LoadPeople(*repository);
                    },
                    [this, name](PeopleLoad load) {
                        Apply(std::move(load));
                        // Clears the search so that it cannot hide the new person. This must come
                        // after Apply and before the message: the change of text filters the new
                        // rows and writes the summary, which would otherwise overwrite the
                        // message.
                        search_->clear();
                        widgets::ShowAndAnnounce(status_, QStringLiteral("%1 was added.").arg(name));
                        adding_ = false;
                    },
                    [this, name](std::exception_ptr e) {
                        ShowSaveFailure(QStringLiteral("%1 was not added").arg(name), e);
                        adding_ = false;
                    },
                    true);
            });
        },
        [this](std::exception_ptr e) {
            ShowFailure(QStringLiteral("The groups could not be loaded"), e);
            adding_ = false;
        });
}

// Runs in three stages: the worker counts the person's assignments, the main thread asks, and the
// worker removes and reloads. `index` is valid only for the rows of this moment, so the id and the
// name are copied from the row for the later stages.
void PeoplePage::OnRemoveClicked(int index) {
    const PersonRow& row = Rows()[static_cast<std::size_t>(index)];
    const Guid id = row.Id;
    const QString name = NameOf(row);
    // Marked before anything is queued, so the row shows the pending removal while the count is
    // still waiting its turn.
    model_->SetRemoving(index, true);
    const int generation = model_->Generation();
    auto enableAgain = [this, generation, index] {
        // After a reload the same index may belong to another person. The mark is taken off only
        // if the model's generation is unchanged; newer rows are left alone.
        if (generation == model_->Generation()) model_->SetRemoving(index, false);
    };
    work_->Queue(
        [provider = &provider_, id, clock = clock_] {
            return core::people::AssignmentsOfPerson(*provider->GetRepository(), id, clock->Today()).size();
        },
        [this, id, name, enableAgain](std::size_t count) {
            // The count picks the wording: 1 gives the singular text, 3 gives "3 meetings", and 0
            // gives the plain question with no mention of meetings.
            const QString message =
                count == 1 ? QStringLiteral(
                                 "%1: 1 meeting for field service names this person. It will be cleared "
                                 "and the person removed with their unavailability and duties.")
                                 .arg(name)
                : count > 0 ? QStringLiteral(
                                  "%1: %2 meetings for field service name this person. They will be "
                                  "cleared and the person removed with their unavailability and duties.")
                                  .arg(name)
                                  .arg(count)
                            : QStringLiteral("Remove %1 with their unavailability and duties?").arg(name);
            if (!dialogs_.Confirm(this, QStringLiteral("Remove person"), message, kDeleteText,
                                  widgets::kCancelText, dialogs::ConfirmLook::Destructive)) {
                enableAgain();
                return;
            }
            // The row that goes is not read again: the keys leave it at once, and stand after the removal on
            // the row that takes its place.
            const int listRow = model_->ListRowOf(RowOf(id));
            if (listRow >= 0) widgets::LeaveRow(list_, listRow, add_);
            work_->QueueSave(
                [provider = &provider_, id, clock = clock_](std::stop_token stop) {
                    // Removal and reload share one worker step, as in adding, so the rows returned
                    // no longer hold the person. The stop token goes to the removal only.
                    auto repository = provider->GetRepository();
                    core::people::RemovePerson(*repository, id, *clock, stop);
                    return core::people::LoadPeople(*repository);
                },
                [this, name, listRow](PeopleLoad load) {
                    Apply(std::move(load));
                    const QString removed = QStringLiteral("%1 was removed.").arg(name);
                    status_->setText(removed);
                    // If list row 4 was removed, 4 now names the row that followed it. A hidden
                    // row gave a negative number, which becomes 0. The status line keeps the short
                    // text, while the text passed here also carries the new summary.
                    widgets::StandAfterRemoval(list_, std::max(listRow, 0), PeopleModel::Name, add_,
                                               QStringLiteral("%1 %2.").arg(removed, SummaryText()));
                },
                [this, name, enableAgain](std::exception_ptr e) {
                    ShowSaveFailure(QStringLiteral("%1 was not removed").arg(name), e);
                    enableAgain();
                },
                true);
        },
        [this, name, enableAgain](std::exception_ptr e) {
            ShowFailure(QStringLiteral("%1 was not removed").arg(name), e);
            enableAgain();
        },
        true);
}

// For failures of reading. They are shown but not added to failedSaves_, so they are not among the
// failures that StopForClose hands on.
void PeoplePage::ShowFailure(const QString& lead, std::exception_ptr failure) {
    widgets::ShowFailureText(status_, QStringLiteral("%1: %2").arg(lead, FailureText(failure)));
}

void PeoplePage::ShowSaveFailure(const QString& lead, std::exception_ptr failure) {
    // A save ended by its stop gets the fixed explanation in place of the exception's text and is
    // not added to failedSaves_.
    if (IsStop(failure)) {
        widgets::ShowFailureText(status_, QStringLiteral("%1: %2").arg(lead, kStoppedText));
        return;
    }
    failedSaves_->Show(lead, FailureText(failure));
}

}  // namespace tavrel::app::people
