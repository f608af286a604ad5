/*
 * Lets the user choose a report and its options, then turns them into a preview or a PDF. Choosing
 * a row sets report_ and rebuilds the option widgets, whose handlers write straight into members
 * that outlive the widgets. Run copies those members into a PrintOptions, has the report built in
 * the background and hands the resulting HTML to the printer. Each way a started run can end goes
 * through Finish, which brings the buttons back. running_ bars a second run meanwhile, and
 * stopping_ remembers that Cancel was pressed.
 */
#include "app/print/print_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <vector>

#include "app/pdf/html_printer.h"
#include "app/resources/theme.h"
#include "app/services/settings_app_preferences.h"
#include "app/services/background.h"
#include "core/storage/repository_provider.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/list_tab_stop.h"
#include "app/widgets/announcement.h"
#include "app/widgets/selectable_row.h"
#include "app/widgets/tab_order.h"
#include "app/widgets/drop_down.h"
#include "core/common/clock.h"
#include "core/common/display_formats.h"
#include "core/printing/report_build.h"

namespace tavrel::app {
namespace {

using core::printing::PrintChoices;
using core::printing::PrintReport;
using resources::LocalProperty;
using resources::SetLocal;


// Passes the length along, because a string_view need not end in a null character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The text format is fixed to plain, since a QLabel otherwise guesses and would render text that
// looks like markup. Size and colour are given as resource keys, not as values.
QLabel* PlainLabel(const QString& text, std::string_view sizeKey, std::string_view colorKey, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    SetLocal(label, LocalProperty::FontSize, sizeKey);
    SetLocal(label, LocalProperty::TextColor, colorKey);
    return label;
}

QLabel* Heading(const QString& text, QWidget* parent) {
    QLabel* label = PlainLabel(text, "FontStep5", "TextPrimary", parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The report list's row: its title over its description, which wraps.
QWidget* ReportRowWidget(const core::printing::ReportRow& row) {
    // Made without a parent: the list takes ownership when the constructor hands it to
    // setItemWidget.
    auto* w = new QWidget;
    // Clicks pass through to the list beneath, which selects the row; otherwise this widget would
    // receive them itself.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setMinimumHeight(56);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(2);
    v->addWidget(PlainLabel(Q(row.Title), "FontStep7", "TextPrimary", w));
    QLabel* description = PlainLabel(Q(row.Description), "FontStep3", "TextMuted", w);
    description->setWordWrap(true);
    v->addWidget(description);
    return w;
}

// The status line's text; it shows only while it has one.
void SetStatus(QLabel* status, const QString& text) {
    widgets::ShowAndAnnounce(status, text);
    status->setVisible(!text.isEmpty());
}

}  // namespace

// The provider, printer and settings are kept as references, so they must outlive the page.
// Widgets are made first, then the signals are connected, and only then is the first report
// selected, because that selection already uses nearly all of them.
PrintPage::PrintPage(FieldServiceRepositoryProvider& provider, pdf::IHtmlPrinter& printer, AppSettings& settings,
                     QWidget* parent)
    : QWidget(parent), provider_(provider), printer_(printer), settings_(settings) {
    // The schedule starts on the current month; the user's later choice replaces these two
    // members.
    Date today = SystemClock().Today();
    year_ = today.Year();
    month_ = today.Month();
    setWindowTitle(kTitle);
    resources::MarkAs(this, resources::Target::Page);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* left = new QWidget(this);
    left->setFixedWidth(320);
    left->setAttribute(Qt::WA_StyledBackground);
    SetLocal(left, LocalProperty::BackgroundColor, "Panel");
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    QLabel* reportsHeading = Heading(QStringLiteral("Reports"), left);
    SetLocal(reportsHeading, LocalProperty::FontSize, "FontStep7");
    SetLocal(reportsHeading, LocalProperty::BackgroundColor, "CardAlt");
    reportsHeading->setFixedHeight(52);
    reportsHeading->setContentsMargins(14, 0, 14, 0);
    reportsHeading->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    leftLayout->addWidget(reportsHeading);
    reportList_ = new QListWidget(left);
    reportList_->setObjectName(QStringLiteral("reportList"));
    reportList_->setFrameShape(QFrame::NoFrame);
    reportList_->setSelectionMode(QAbstractItemView::SingleSelection);
    reportList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ApplySelectableRowStyle(reportList_);
    for (const auto& row : PrintChoices::Reports()) {
        auto* item = new QListWidgetItem(reportList_);
        QWidget* w = ReportRowWidget(row);
        // Four pixels less than the 320 of the panel, so 316.
        w->setFixedWidth(320 - 4);
        // An item does not take its size from the widget set on it, so the row's height has to be
        // given here.
        item->setSizeHint(QSize(300, w->sizeHint().height()));
        reportList_->setItemWidget(item, w);
        // The title is drawn by the row widget and the item itself has no text, so a screen reader
        // gets the title through this role.
        item->setData(Qt::AccessibleTextRole, Q(row.Title));
    }
    // Reached by the keys, the list says the report chosen, not only its count.
    widgets::TellCurrentOnFocus(reportList_);
    leftLayout->addWidget(reportList_, 1);
    root->addWidget(left);

    auto* divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    SetLocal(divider, LocalProperty::BackgroundColor, "Divider");
    root->addWidget(divider);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto* scroll = new QScrollArea(right);
    scroll->setFocusPolicy(Qt::NoFocus);  // a frame, not a Tab stop: its fields show the keys' place
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 20, 24, 20);
    contentLayout->setSpacing(12);
    // Empty until OnReportSelected fills in the title of the chosen report.
    optionsTitle_ = Heading(QString(), content);
    SetLocal(optionsTitle_, LocalProperty::FontSize, "FontStep11");
    contentLayout->addWidget(optionsTitle_);
    optionsPanel_ = new QWidget(content);
    optionsLayout_ = new QVBoxLayout(optionsPanel_);
    optionsLayout_->setContentsMargins(0, 0, 0, 0);
    optionsLayout_->setSpacing(10);
    contentLayout->addWidget(optionsPanel_);
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    rightLayout->addWidget(scroll, 1);

    auto* bar = new QWidget(right);
    bar->setAttribute(Qt::WA_StyledBackground);
    SetLocal(bar, LocalProperty::BackgroundColor, "Panel");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(24, 14, 24, 14);
    barLayout->setSpacing(10);
    status_ = PlainLabel(QString(), "FontStep3", "TextMuted", bar);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    // Hidden while it says nothing, so that a screen reader meets no empty label; its room stays.
    QSizePolicy keep = status_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    status_->setSizePolicy(keep);
    status_->hide();
    barLayout->addWidget(status_, 1);
    busy_ = new QProgressBar(bar);
    busy_->setRange(0, 0);  // no known end: a moving bar
    busy_->setTextVisible(false);
    busy_->setFixedWidth(90);
    busy_->setVisible(false);
    busy_->setAccessibleName(QStringLiteral("Progress of the PDF"));
    barLayout->addWidget(busy_);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), bar);
    cancelButton_->setObjectName(QStringLiteral("cancelPdf"));
    cancelButton_->setAccessibleDescription(QStringLiteral("Stops making the PDF"));
    SetLocal(cancelButton_, LocalProperty::BackgroundColor, "SubtleButton");
    SetLocal(cancelButton_, LocalProperty::TextColor, "TextPrimary");
    SetLocal(cancelButton_, LocalProperty::FontSize, "FontStep5");
    cancelButton_->setVisible(false);
    barLayout->addWidget(cancelButton_);
    // A long render shows how far it is.
    printer_.OnProgress([self = QPointer<PrintPage>(this)](int percent) {
        if (!self || !self->running_) return;
        // Ends the moving bar that Run set with the range 0 to 0: from the first report on, the
        // bar shows a real share.
        self->busy_->setRange(0, 100);
        // A percentage that is already shown is not announced again.
        if (percent == self->busy_->value()) return;
        // At 42 both the bar and the status text change; at 100 only the bar does, as the closing
        // text comes from Finish.
        self->busy_->setValue(percent);
        // Shown as it goes, spoken at a pace a listener follows.
        if (percent < 100) self->progressLine_.Show(self->status_, Q(PrintChoices::ProgressText(percent)));
    });
    previewButton_ = new QPushButton(QStringLiteral("Preview"), bar);
    SetLocal(previewButton_, LocalProperty::BackgroundColor, "SubtleButton");
    SetLocal(previewButton_, LocalProperty::TextColor, "TextPrimary");
    SetLocal(previewButton_, LocalProperty::FontSize, "FontStep5");
    barLayout->addWidget(previewButton_);
    printButton_ = new QPushButton(kTitle, bar);
    printButton_->setDefault(true);
    SetLocal(printButton_, LocalProperty::BackgroundColor, "AccentGreen");
    SetLocal(printButton_, LocalProperty::TextColor, "White");
    SetLocal(printButton_, LocalProperty::FontSize, "FontStep5");
    barLayout->addWidget(printButton_);
    rightLayout->addWidget(bar);
    root->addWidget(right, 1);

    // Connected before the first row is selected below, so that this selection too runs
    // OnReportSelected and fills the right side.
    connect(reportList_, &QListWidget::itemSelectionChanged, this, &PrintPage::OnReportSelected);
    connect(previewButton_, &QPushButton::clicked, this, [this] { Run(true); });
    connect(printButton_, &QPushButton::clicked, this, [this] { Run(false); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        if (!running_) return;
        // Set before Cancel is called, so that an outcome reported during that call already finds
        // it. If the report is still being built, the flag is read when the build delivers its
        // result.
        stopping_ = true;
        printer_.Cancel();
    });
    setTabOrder(reportList_, previewButton_);
    setTabOrder(previewButton_, printButton_);
    {
        widgets::UntoldWhileMade untold;  // the page is not shown yet: the keys are elsewhere
        // Needs the buttons and the status label to exist: the handler clears the status, builds
        // the options and chains the Tab stops through the buttons.
        reportList_->setCurrentRow(0);
    }
    hold_ = widgets::ListHold({reportList_, scroll});
}

void PrintPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Built anew at each showing, so that a changed circuit overseer setting takes effect. The
    // check boxes and menus take their state from the members again, while the weeks all start
    // ticked.
    BuildOptions();
    // Run later asks Preparing() to choose between the starting and the working text.
    printer_.Prepare();
}

void PrintPage::OnReportSelected() {
    QList<QListWidgetItem*> selected = reportList_->selectedItems();
    // A cleared selection keeps the last report and its options.
    if (selected.isEmpty()) return;
    int row = reportList_->row(selected.first());
    // The constructor adds one row for each entry of Reports() in the same order, so the row
    // number is also the index there. Keep the two in step: a list sorted or filtered on its own
    // would select the wrong report.
    if (row < 0 || row >= static_cast<int>(PrintChoices::Reports().size())) return;
    const auto& r = PrintChoices::Reports()[static_cast<std::size_t>(row)];
    // Set before BuildOptions, which switches on it.
    report_ = r.Report;
    optionsTitle_->setText(Q(r.Title));
    SetStatus(status_, QString());
    BuildOptions();
}

// Makes a check box that starts from a member's value and reports each later change through
// onChanged, which the callers use to write that member back. The caller must add the box to a
// layout, as only the parent is set here.
QCheckBox* PrintPage::CheckRow(const QString& text, bool initial, std::function<void(bool)> onChanged) {
    auto* box = new QCheckBox(text, optionsPanel_);
    box->setSizePolicy(QSizePolicy::Maximum, box->sizePolicy().verticalPolicy());  // its ring hugs its text
    // Set before the connection below, so the initial value does not call onChanged.
    box->setChecked(initial);
    SetLocal(box, LocalProperty::FontSize, "FontStep5");
    connect(box, &QCheckBox::toggled, this, [onChanged = std::move(onChanged)](bool on) { onChanged(on); });
    return box;
}

void PrintPage::AddNote(const QString& text) {
    QLabel* note = PlainLabel(text, "FontStep3", "TextMuted", optionsPanel_);
    note->setWordWrap(true);
    optionsLayout_->addWidget(note);
}

// Empties the options and makes those of report_. Nothing the user chose is lost by this except
// the ticks of the weeks, since the other choices live in members.
void PrintPage::BuildOptions() {
    while (QLayoutItem* item = optionsLayout_->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, so both have to be freed. The
        // widget goes by deleteLater, which leaves it alive until control returns to the event
        // loop.
        if (QWidget* w = item->widget()) w->deleteLater();
        // A nested layout, such as the year and month grid or the list of weeks, holds widgets
        // that belong to the panel. Deleting the layout alone would leave them on the page. Only
        // one level is walked, so a layout nested deeper would need its own loop.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        // For a nested layout the item is the layout itself, so this also deletes the one
        // weeksHost_ points to.
        delete item;
    }
    // Both would otherwise point to deleted objects. With weekChecks_ empty, Run also passes no
    // weeks for the reports that have none.
    weeksHost_ = nullptr;
    weekChecks_.clear();
    switch (report_) {
        case PrintReport::FieldServiceSchedule: BuildFieldScheduleOptions(); break;
        case PrintReport::GroupsSheet:
            optionsLayout_->addWidget(CheckRow(QStringLiteral("Show privileges and pioneers"), showPrivileges_,
                                               [this](bool on) { showPrivileges_ = on; }));
            optionsLayout_->addWidget(CheckRow(QStringLiteral("Show the counts of each group"), showSummary_,
                                               [this](bool on) { showSummary_ = on; }));
            optionsLayout_->addWidget(CheckRow(QStringLiteral("Include idle people"), includeInactive_,
                                               [this](bool on) { includeInactive_ = on; }));
            break;
        case PrintReport::CircuitOverseerFieldSchedule: {
            AddNote(QStringLiteral("Every visit from today to twelve months ahead."));
            // The choice is offered only with the full programme. planOnly_ keeps its value while
            // the box is absent, and Run passes it together with the setting.
            if (settings_.FullCircuitOverseerProgram())
                optionsLayout_->addWidget(CheckRow(QStringLiteral("Only the meetings for field service"), planOnly_,
                                                   [this](bool on) { planOnly_ = on; }));
            break;
        }
        case PrintReport::PublicWitnessingApproved:
            AddNote(QStringLiteral("The active people approved for public witnessing."));
            break;
    }
    // Needed even where RebuildWeeks has already chained the stops, because the Landscape box is
    // added after that call.
    ChainTabStops();
}

void PrintPage::BuildFieldScheduleOptions() {
    QLabel* monthHeading = Heading(QStringLiteral("Month"), optionsPanel_);
    optionsLayout_->addWidget(monthHeading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* year = new widgets::DropDown(optionsPanel_);
    auto* month = new widgets::DropDown(optionsPanel_);
    year->setObjectName(QStringLiteral("yearMenu"));
    month->setObjectName(QStringLiteral("monthMenu"));
    // A box speaks its value; the heading stands beside the month's by the relation, the names say which is which.
    monthHeading->setBuddy(month);
    year->setAccessibleName(QStringLiteral("Year"));
    year->setAccessibleDescription(QStringLiteral("Year of the month"));
    month->setAccessibleName(QStringLiteral("Month"));
    for (QComboBox* c : {year, month}) c->setFixedHeight(38);
    int thisYear = SystemClock().Today().Year();
    // Last year, this year and next: in 2025 the menu offers 2024 to 2026. The year is also stored
    // as item data, so the handler need not parse the text.
    for (int y = thisYear - 1; y <= thisYear + 1; ++y) year->addItem(QString::number(y), y);
    for (std::string_view name : kMonthNames) month->addItem(Q(name));
    int yearIndex = year->findData(year_);
    year->setCurrentIndex(yearIndex < 0 ? 0 : yearIndex);
    // Months count from 1 and menu rows from 0, so March, month 3, is row 2. The handler below
    // adds the 1 back.
    month->setCurrentIndex(month_ - 1);
    // activated comes only from the user's choice, not from setCurrentIndex, so filling the menus
    // above rebuilds nothing.
    connect(year, &QComboBox::activated, this, [this, year](int index) {
        if (index < 0) return;
        year_ = year->itemData(index).toInt();
        RebuildWeeks();
    });
    connect(month, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        month_ = index + 1;
        RebuildWeeks();
    });
    grid->addWidget(year, 0, 0);
    grid->addWidget(month, 0, 1);
    optionsLayout_->addLayout(grid);
    QLabel* weeksHeading = Heading(QStringLiteral("Weeks"), optionsPanel_);
    weeksHeading->setContentsMargins(0, 6, 0, 0);
    optionsLayout_->addWidget(weeksHeading);
    // A layout of its own lets RebuildWeeks replace the weeks alone. The year and month menus,
    // whose signal leads there, stay in place.
    weeksHost_ = new QVBoxLayout;
    weeksHost_->setSpacing(2);
    optionsLayout_->addLayout(weeksHost_);
    RebuildWeeks();
    optionsLayout_->addWidget(CheckRow(QStringLiteral("Landscape"), landscape_, [this](bool on) { landscape_ = on; }));
}

void PrintPage::RebuildWeeks() {
    // Only the field service schedule has a place for weeks; BuildOptions clears this pointer for
    // the other reports.
    if (!weeksHost_) return;
    // Cleared together with the boxes below, so that Run never reads a box about to be deleted.
    weekChecks_.clear();
    while (QLayoutItem* item = weeksHost_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (Date monday : PrintChoices::WeekStarts(year_, month_)) {
        auto* box = new QCheckBox(QString::fromStdString(PrintChoices::WeekLabel(monday)), optionsPanel_);
        box->setSizePolicy(QSizePolicy::Maximum, box->sizePolicy().verticalPolicy());
        // Each rebuild ticks all the weeks: what was unticked for one month does not carry over to
        // the next.
        box->setChecked(true);
        SetLocal(box, LocalProperty::FontSize, "FontStep5");
        // The date is kept beside its box, so Run collects dates and never has to read them back
        // from the labels.
        weekChecks_.emplace_back(monday, box);
        weeksHost_->addWidget(box);
    }
    ChainTabStops();
}

// Options made after the page stand at the end of the window's Tab chain: put them back between the report
// list and the buttons, in the order they show.
void PrintPage::ChainTabStops() {
    std::vector<QWidget*> stops{reportList_};
    // Read from the layout rather than from the panel's children, because old widgets waiting for
    // deletion are still children but have left the layout.
    widgets::CollectTabStops(optionsLayout_, stops);
    stops.push_back(previewButton_);
    stops.push_back(printButton_);
    // Last in the chain. It keeps this place while hidden, as Tab passes over hidden widgets.
    stops.push_back(cancelButton_);
    widgets::ChainTabStops(stops);
}

// Ends a run, whatever came of it, and leaves the page ready for the next one. A new way out of
// Run must call it too, or the buttons stay disabled and running_ stays set.
void PrintPage::Finish(const QString& status) {
    SetStatus(status_, status);
    busy_->setVisible(false);
    busyKeys_.Toggle(false, [this] {
        previewButton_->setEnabled(true);
        printButton_->setEnabled(true);
    });
    // Hidden once the keys went back from it to the button that had them.
    cancelButton_->setVisible(false);
    // From here on late progress is ignored and Run accepts a new start.
    running_ = false;
    stopping_ = false;
}

void PrintPage::Run(bool preview) {
    // A second start is ignored until Finish has cleared the flag.
    if (running_) return;
    running_ = true;
    stopping_ = false;
    busyKeys_.Toggle(true, [this] {
        cancelButton_->setVisible(true);  // where the keys go from the button that had them
        previewButton_->setEnabled(false);
        printButton_->setEnabled(false);
    });
    // The last run may have left the range at 0 to 100; this makes it a moving bar again until
    // progress arrives.
    busy_->setRange(0, 0);
    busy_->setVisible(true);
    SetStatus(status_, Q(printer_.Preparing() ? PrintChoices::kStartingText : PrintChoices::kWorkingText));

    // A copy of the choices as they stand now: the background work uses it, so changes made on the
    // page during the run do not reach the report.
    core::printing::PrintOptions options;
    options.Report = report_;
    options.Year = year_;
    options.Month = month_;
    for (const auto& [monday, box] : weekChecks_)
        if (box->isChecked()) options.Weeks.push_back(monday);
    options.Landscape = landscape_;
    options.ShowPrivileges = showPrivileges_;
    options.ShowSummary = showSummary_;
    options.IncludeInactive = includeInactive_;
    options.PlanOnly = planOnly_;
    options.FullProgramme = settings_.FullCircuitOverseerProgram();
    // The background work gets this pointer and the options instead of the page, so it touches no
    // widget or member from another thread. The provider must live until that work ends.
    FieldServiceRepositoryProvider* provider = &provider_;
    RunInBackground(
        this,
        [provider, options] {
            // Fetched inside the background work, so opening the repository does not hold up the
            // window either.
            auto repository = provider->GetRepository();
            return core::printing::BuildReport(*repository, options, SystemClock().Today());
        },
        [this, preview](core::printing::BuiltReport built) {
            // Cancel during the build does not interrupt it; the finished report is dropped here
            // and never reaches the printer.
            if (stopping_) return Finish(Q(PrintChoices::kStoppedText));
            // Without this test the dereference of built.Html below would have no value to read.
            if (!built.Html) return Finish(Q(PrintChoices::kNoWeekText));
            auto orientation = built.Landscape ? pdf::PageOrientation::Landscape : pdf::PageOrientation::Portrait;
            QPointer<PrintPage> self(this);
            // Preview and Print share this callback. It may come after the page has been
            // destroyed, so it goes through the QPointer and not through this.
            auto done = [self](pdf::PrintOutcome outcome, const QString& saved, const QString& failure) {
                if (!self) return;
                // A cancelled save dialog made nothing: no status stays of it; a stopped PDF says so.
                if (outcome == pdf::PrintOutcome::Cancelled)
                    return self->Finish(self->stopping_ ? Q(PrintChoices::kStoppedText) : QString());
                // The printer's own message is preferred; the general text stands in when it gives
                // none.
                if (outcome == pdf::PrintOutcome::Failed)
                    return self->Finish(failure.isEmpty() ? Q(PrintChoices::kFailedText) : failure);
                // With a path the status names the file, written with the platform's separators;
                // without one it only says that the work is done.
                self->Finish(saved.isEmpty() ? Q(PrintChoices::kDoneText)
                                             : QString::fromStdString(PrintChoices::SavedText(
                                                   QDir::toNativeSeparators(saved).toStdString())));
            };
            QString html = QString::fromStdString(*built.Html), title = QString::fromStdString(built.Title);
            // The run is not over when this call returns: the buttons stay disabled until done is
            // called.
            if (preview) printer_.Preview(html, title, orientation, window(), done);
            else printer_.Print(html, title, orientation, window(), done);
        },
        [this](std::exception_ptr error) {
            // An exception from the background work arrives here and becomes a status text, so a
            // failed build also ends the run.
            Finish(QString::fromStdString(PrintChoices::StatusForError(error)));
        });
}

}  // namespace tavrel::app
