#include "app/people/people_page.h"
#include "app/shell/application.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/menu_picker.h"
#include "app/people/cell_check_box.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/page_look.h"
#include "app/people/people_page_texts.h"
#include "app/people/person_edit_page.h"
#include "app/people/text_file.h"
#include "app/resources/theme.h"
#include "core/storage/repository_provider.h"
#include "core/interchange/people_import.h"
#include "core/people/people_texts.h"

namespace tavrel::app::people {

using namespace widgets;
using core::people::PeopleLoad;
using core::people::PersonField;
using core::people::PersonRow;

namespace {

constexpr std::array<PersonField, 4> kCheckFields = {PersonField::CanHost, PersonField::Technician,
                                                     PersonField::Conductor, PersonField::PublicWitnessing};
// The columns after name and address: group, the four check boxes, the remove button.
constexpr std::array<int, 6> kFixedWidths = {150, 90, 90, 90, 90, 40};

// The band and row layout: the name column takes the free width up to the room the names need (its maximum)
// before the address gets any, the other columns are fixed; neither raises the page's minimum width.
constexpr int kNameStretch = 1000;
constexpr int kSideMargin = 18;
constexpr int kColumnSpacing = 8;
constexpr int kRowsPerBlock = 50;
// The lead of an import that kept nobody, with the failure's text.
const QString kNotImported = QStringLiteral("The people could not be imported: %1");

QHBoxLayout* ColumnLayout(QWidget* owner, int vertical) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(kSideMargin, vertical, kSideMargin, vertical);
    layout->setSpacing(kColumnSpacing);
    return layout;
}

void AddStretchColumn(QHBoxLayout* layout, QWidget* w, int stretch) {
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(w, stretch);
}

// A fixed column holding the widget, centred unless it fills the column.
void AddFixedColumn(QHBoxLayout* layout, int column, QWidget* w, bool fill = false) {
    auto* cell = new QWidget(layout->parentWidget());
    cell->setFixedWidth(kFixedWidths[static_cast<std::size_t>(column)]);
    auto* inner = new QHBoxLayout(cell);
    inner->setContentsMargins(0, 0, 0, 0);
    if (fill) inner->addWidget(w);
    else inner->addWidget(w, 0, Qt::AlignCenter);
    layout->addWidget(cell);
}

QString NameOf(const PersonRow& row) { return QString::fromStdString(row.Name); }

}  // namespace

PeoplePage::PeoplePage(FieldServiceRepositoryProvider& provider, dialogs::IDialogs& dialogs,
                       std::shared_ptr<const IClock> clock, QWidget* parent)
    : QWidget(parent),
      provider_(provider),
      dialogs_(dialogs),
      clock_(std::move(clock)),
      work_(new SerialWork(this)),
      eligibility_(std::make_shared<core::scheduling::FieldServiceEligibility>()) {
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("peoplePage"));
    auto* root = new QVBoxLayout(this);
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
    search_->setClearButtonEnabled(true);
    SetText(search_, kPrimaryText, kBodySize);
    searchRow->addWidget(search_);
    headerRow->addWidget(searchBox, 1, Qt::AlignVCenter);
    import_ = new QPushButton(QStringLiteral("Import\u2026"), header);
    import_->setObjectName(QStringLiteral("importButton"));
    resources::SetStyle(import_, "SubtleButton");
    resources::SetLocal(import_, resources::LocalProperty::FontSize, kBodySize);
    add_ = new QPushButton(QStringLiteral("Add person"), header);
    add_->setObjectName(QStringLiteral("addButton"));
    resources::SetStyle(add_, "CompactButton");
    headerRow->addWidget(import_);
    headerRow->addWidget(add_);
    root->addWidget(header);

    auto* headings = new QFrame(this);
    headings->setObjectName(QStringLiteral("headingBand"));
    SetBackground(headings, kPanelBackground);
    auto* headingRow = ColumnLayout(headings, 8);
    auto heading = [headings](const QString& text) {
        QLabel* label = PlainLabel(text, headings, "heading");
        SetText(label, kSecondaryText, kBodySize);
        return label;
    };
    nameHeading_ = heading(kNameHeading);
    AddStretchColumn(headingRow, nameHeading_, kNameStretch);
    addressHeading_ = heading(kAddressHeading);
    AddStretchColumn(headingRow, addressHeading_, 1);
    AddFixedColumn(headingRow, 0, heading(kGroupHeading), true);
    const std::array<std::string_view, 4> roles = {core::people::kHostRole, core::people::kTechnicianRole,
                                                   core::people::kConductorRole, core::people::kPublicWitnessingRole};
    for (std::size_t i = 0; i < roles.size(); ++i) {
        QLabel* label = heading(ToQString(roles[i]));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        AddFixedColumn(headingRow, static_cast<int>(i) + 1, label, true);
    }
    AddFixedColumn(headingRow, 5, new QWidget(headings), true);
    root->addWidget(headings);

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    SetBackground(divider, kDivider);
    root->addWidget(divider);

    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("peopleList"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBody_ = new QWidget(list_);
    rowsLayout_ = new QVBoxLayout(listBody_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    empty_ = PlainLabel(QStringLiteral("No people to show."), listBody_, "emptyText");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(24, 24, 24, 24);
    resources::SetStyle(empty_, "HintLabel");
    empty_->hide();  // until a load says so
    rowsLayout_->addWidget(empty_);
    rowsLayout_->addStretch(1);
    list_->setWidget(listBody_);
    listBody_->installEventFilter(this);
    root->addWidget(list_, 1);

    busy_ = MakeBusyIndicator(this);
    root->addWidget(busy_);
    status_ = MakeStatusLabel(this, QMargins(18, 8, 18, 8));
    root->addWidget(status_);

    connect(search_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(add_, &QPushButton::clicked, this, [this] { OnAddClicked(); });
    connect(import_, &QPushButton::clicked, this, [this] { OnImportClicked(); });
    connect(work_, &SerialWork::BusyChanged, busy_, &QWidget::setVisible);
    setTabOrder(search_, import_);
    setTabOrder(import_, add_);
    setStyleSheet(PageGeometrySheet());
}

void PeoplePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    // Rows of a database that a restore or reset replaced, or none after a failed load: load them anew.
    if (!loaded_.IsCurrent(provider_)) {
        if (!loading_) Load();
    } else {
        ReloadGroups();
    }
}


void PeoplePage::Load(std::function<void()> then) {
    loading_ = true;
    const std::uint64_t generation = provider_.Generation();
    work_->Queue(
        [provider = &provider_] { return core::people::LoadPeople(*provider->GetRepository()); },
        [this, then, generation](PeopleLoad load) {
            loading_ = false;
            loaded_.Loaded(generation);
            Apply(std::move(load));
            if (then) then();
        },
        [this](std::exception_ptr e) {
            loading_ = false;
            if (rows_.empty()) empty_->hide();  // not empty: unknown
            ShowFailure(QStringLiteral("The people could not be loaded"), e);
        },
        true);
}

void PeoplePage::Apply(PeopleLoad load) {
    ++generation_;
    *eligibility_ = std::move(load.Eligibility);
    groups_ = std::move(load.Groups);
    rows_ = std::move(load.Rows);
    stored_ = rows_;
    pendingSaves_.clear();
    BuildRows();
    ApplyFilter();
    listBody_->show();
    ShowSummary();
}

void PeoplePage::ReloadGroups() {
    work_->Queue([provider = &provider_] { return provider->GetRepository()->GroupsAndLinks().GetAllServiceGroups({}); },
                 [this](std::vector<core::entities::ServiceGroup> groups) {
                     const bool summaryShown = status_->text() == SummaryText();
                     auto fresh = core::people::GroupCatalog::From(std::move(groups));
                     // A group deleted meanwhile was taken from its members: their rows show no group.
                     for (auto* list : {&rows_, &stored_})
                         for (PersonRow& row : *list) row.GroupIndex = fresh.IndexOf(groups_.IdAt(row.GroupIndex));
                     groups_ = std::move(fresh);
                     for (int i = 0; i < static_cast<int>(views_.size()); ++i) ShowRow(i);
                     if (summaryShown) ShowSummary();  // the groups may have changed on another page
                 },
                 [this](std::exception_ptr e) { ShowFailure(QStringLiteral("The groups could not be loaded"), e); });
}

QString PeoplePage::SummaryText() const {
    return ToQString(core::people::PeopleCountText(rows_.size())) + QStringLiteral(" \u00B7 ") +
           ToQString(core::people::GroupCountText(static_cast<std::size_t>(groups_.Count())));
}

void PeoplePage::ShowSummary() { status_->setText(SummaryText()); }

void PeoplePage::BuildRows() {
    // A focused row goes with its row, as deleting it would take the focus; hiding the list would move it on.
    if (QWidget* focus = QApplication::focusWidget(); focus && listBody_->isAncestorOf(focus)) focus->clearFocus();
    // Built and filtered out of sight, the rows are laid out once when the list shows again: a row shown in a
    // visible list lays out every row before it, and each row moved there repaints over all its siblings.
    listBody_->hide();
    for (QWidget* block : blocks_) delete block;
    blocks_.clear();
    views_.clear();
    // The rows stand in blocks of a few dozen: a widget that shows or moves is clipped against every sibling
    // above it, which over thousands of rows in one parent grows with the square of their number.
    QVBoxLayout* blockLayout = nullptr;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (i % kRowsPerBlock == 0) {
            blocks_.push_back(new QWidget(listBody_));
            blockLayout = new QVBoxLayout(blocks_.back());
            blockLayout->setContentsMargins(0, 0, 0, 0);
            blockLayout->setSpacing(0);
            rowsLayout_->insertWidget(static_cast<int>(blocks_.size()) - 1, blocks_.back());
        }
        views_.push_back(MakeRowView(i, blocks_.back()));
        blockLayout->addWidget(views_.back().Row);
        ShowRow(i);
    }
    // The names change only with a new list: measured here once, not at every resize.
    widestName_ = TextWidth(nameHeading_, nameHeading_->text());
    for (const PersonRowView& v : views_) widestName_ = std::max(widestName_, TextWidth(v.Name, v.Name->FullText()));
    nameColumnWidth_ = -1;
    FitNameColumn();
}

bool PeoplePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == listBody_ && event->type() == QEvent::Resize) FitNameColumn();
    return QWidget::eventFilter(watched, event);
}

int PeoplePage::TextWidth(QLabel* label, const QString& text) {
    label->ensurePolished();
    return label->fontMetrics().horizontalAdvance(text) + 1;
}

void PeoplePage::FitNameColumn() {
    int fixed = 0;
    for (int w : kFixedWidths) fixed += w;
    // Name, address and the fixed columns stand between the two margins, a spacing apart.
    const int gaps = static_cast<int>(kFixedWidths.size() + 1) * kColumnSpacing;
    const int free = std::max(0, listBody_->width() - 2 * kSideMargin - gaps - fixed);
    // The names first; the address column keeps the room of its heading.
    const int width = std::max(0, std::min(widestName_, free - TextWidth(addressHeading_, addressHeading_->text())));
    if (width == nameColumnWidth_) return;
    nameColumnWidth_ = width;
    nameHeading_->setMaximumWidth(width);
    for (const PersonRowView& v : views_) v.Name->setMaximumWidth(width);
}

PersonRowView PeoplePage::MakeRowView(int index, QWidget* block) {
    PersonRowView v;
    v.Row = new QWidget(block);
    v.Row->setObjectName(QStringLiteral("personRow"));
    v.Row->setMinimumHeight(42);
    auto* layout = ColumnLayout(v.Row, 4);
    v.Name = new ElidedLabel(v.Row);
    v.Name->setObjectName(QStringLiteral("rowName"));
    SetText(v.Name, kPrimaryText, kNameSize);
    v.Address = new ElidedLabel(v.Row);
    v.Address->setObjectName(QStringLiteral("rowAddress"));
    SetText(v.Address, kSecondaryText, kBodySize);
    AddStretchColumn(layout, v.Name, kNameStretch);
    AddStretchColumn(layout, v.Address, 1);

    v.Group = new dialogs::MenuPicker(v.Row);
    v.Group->setObjectName(QStringLiteral("groupPicker"));
    SetText(v.Group, kPrimaryText, kBodySize);
    v.Group->SetTitle(ToQString(core::people::kNoGroupLabel));
    v.Group->setFlat(true);
    v.Group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    AddFixedColumn(layout, 0, MakeDropdown(v.Group, v.Row, 32, QMargins(4, 0, 8, 0), kNameSize), true);
    connect(v.Group, &dialogs::MenuPicker::SelectedIndexChanged, this,
            [this, index](int chosen) { OnSettingChanged(index, PersonField::Group, true, chosen); });

    for (std::size_t i = 0; i < kCheckFields.size(); ++i) {
        auto* check = new CellCheckBox(v.Row);
        const PersonField field = kCheckFields[i];
        check->setObjectName(QStringLiteral("check%1").arg(static_cast<int>(field)));
        check->setAccessibleName(ToQString(std::array{core::people::kHostRole, core::people::kTechnicianRole,
                                                      core::people::kConductorRole,
                                                      core::people::kPublicWitnessingRole}[i]));
        connect(check, &QCheckBox::toggled, this,
                [this, index, field](bool on) { OnSettingChanged(index, field, on, -1); });
        AddFixedColumn(layout, static_cast<int>(i) + 1, check);
        v.Checks[field] = check;
    }

    v.Remove = new QPushButton(kRemoveGlyph, v.Row);
    v.Remove->setObjectName(QStringLiteral("removeButton"));
    SetRoundButton(v.Remove, "IconButtonSizeSmall", "IconButtonCornerRadiusSmall", kDanger, kRemoveSize);
    v.Remove->setAccessibleName(QStringLiteral("Remove"));
    connect(v.Remove, &QPushButton::clicked, this, [this, index] { OnRemoveClicked(index); });
    AddFixedColumn(layout, 5, v.Remove);
    return v;
}

void PeoplePage::ShowRow(int index) {
    const PersonRow& row = rows_[static_cast<std::size_t>(index)];
    PersonRowView& v = views_[static_cast<std::size_t>(index)];
    v.Name->SetFullText(QString::fromStdString(row.NameLabel()));
    v.Address->SetFullText(QString::fromStdString(row.Address));
    {
        QSignalBlocker block(v.Group);
        QStringList names;
        for (const std::string& n : groups_.Names()) names << QString::fromStdString(n);
        if (names != v.Group->Items()) v.Group->SetItems(names);
        v.Group->SetSelectedIndex(row.GroupIndex);
    }
    for (auto& [field, check] : v.Checks) {
        QSignalBlocker block(check);
        check->setChecked(row.Flag(field));
    }
}

int PeoplePage::RowOf(const Guid& personId) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Id == personId) return static_cast<int>(i);
    return -1;
}

bool PeoplePage::IsRowShown(int index) const {
    return index >= 0 && index < static_cast<int>(shown_.size()) && shown_[static_cast<std::size_t>(index)];
}

void PeoplePage::ApplyFilter() {
    shown_.assign(rows_.size(), false);
    for (std::size_t i : core::people::FilterRows(rows_, search_->text().toStdString(), groups_)) shown_[i] = true;
    bool any = false;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        bool anyInBlock = false;
        const std::size_t end = std::min(views_.size(), (b + 1) * kRowsPerBlock);
        for (std::size_t i = b * kRowsPerBlock; i < end; ++i) {
            views_[i].Row->setVisible(shown_[i]);
            anyInBlock = anyInBlock || shown_[i];
        }
        blocks_[b]->setVisible(anyInBlock);
        any = any || anyInBlock;
    }
    empty_->setVisible(!any);
}

void PeoplePage::OnSettingChanged(int index, PersonField field, bool value, int groupIndex) {
    PersonRow& row = rows_[static_cast<std::size_t>(index)];
    std::optional<Guid> groupId;
    if (field == PersonField::Group) {
        if (groupIndex < 0 || groupIndex == row.GroupIndex) return;
        row.GroupIndex = groupIndex;
        groupId = groups_.IdAt(groupIndex);
    } else {
        if (row.Flag(field) == value) return;
        row.SetFlag(field, value);
    }
    ShowSummary();  // what the status said of an earlier action no longer describes the list
    const auto key = std::make_pair(index, field);
    ++pendingSaves_[key];
    const int generation = generation_;
    const Guid id = row.Id;
    // Once the row's last save of this setting is done it shows what the store holds: the new value, or the
    // old one again after a failure.
    auto settle = [this, generation, key, field, value, groupId](bool stored) {
        if (generation != generation_) return;
        PersonRow& keep = stored_[static_cast<std::size_t>(key.first)];
        if (stored) {
            if (field == PersonField::Group) keep.GroupIndex = groups_.IndexOf(groupId);
            else keep.SetFlag(field, value);
        }
        if (--pendingSaves_[key] > 0) return;
        PersonRow& shown = rows_[static_cast<std::size_t>(key.first)];
        if (field == PersonField::Group) shown.GroupIndex = keep.GroupIndex;
        else shown.SetFlag(field, keep.Flag(field));
        ShowRow(key.first);
    };
    work_->Queue(
        [provider = &provider_, eligibility = eligibility_, clock = clock_, id, field, value, groupId] {
            return core::people::SavePersonSetting(*provider->GetRepository(), *eligibility, id, field, value, groupId, *clock);
        },
        [settle](bool) { settle(true); },
        [this, settle, name = NameOf(row)](std::exception_ptr e) {
            settle(false);
            ShowFailure(QStringLiteral("The change to %1 was not saved").arg(name), e);
        });
}

void PeoplePage::OnAddClicked() {
    add_->setEnabled(false);
    work_->Queue(
        [provider = &provider_] { return provider->GetRepository()->GroupsAndLinks().GetAllServiceGroups({}); },
        [this](std::vector<core::entities::ServiceGroup> groups) {
            auto* dialog = new PersonEditPage(groups, this);
            dialog->Show([this](std::optional<core::people::NewPerson> input) {
                if (!input) {
                    add_->setEnabled(true);
                    return;
                }
                const QString name = QString::fromStdString(input->Name);
                work_->Queue(
                    [provider = &provider_, input = *input, clock = clock_] {
                        auto repository = provider->GetRepository();
                        repository->People().SavePerson(core::people::MakeNewPerson(input, *clock));
                        return core::people::LoadPeople(*repository);
                    },
                    [this, name](PeopleLoad load) {
                        Apply(std::move(load));
                        search_->clear();
                        status_->setText(QStringLiteral("%1 was added.").arg(name));
                        add_->setEnabled(true);
                    },
                    [this, name](std::exception_ptr e) {
                        ShowFailure(QStringLiteral("%1 was not added").arg(name), e);
                        add_->setEnabled(true);
                    },
                    true);
            });
        },
        [this](std::exception_ptr e) {
            ShowFailure(QStringLiteral("The groups could not be loaded"), e);
            add_->setEnabled(true);
        });
}

void PeoplePage::OnRemoveClicked(int index) {
    const PersonRow& row = rows_[static_cast<std::size_t>(index)];
    const Guid id = row.Id;
    const QString name = NameOf(row);
    QPushButton* button = views_[static_cast<std::size_t>(index)].Remove;
    button->setEnabled(false);
    const int generation = generation_;
    auto enableAgain = [this, generation, button] {
        if (generation == generation_) button->setEnabled(true);
    };
    work_->Queue(
        [provider = &provider_, id, clock = clock_] {
            return core::people::AssignmentsOfPerson(*provider->GetRepository(), id, clock->Today()).size();
        },
        [this, id, name, enableAgain](std::size_t count) {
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
            if (!dialogs_.Confirm(this, QStringLiteral("Remove person"), message, kDeleteText, dialogs::kCancelText,
                                  dialogs::ConfirmLook::Destructive)) {
                enableAgain();
                return;
            }
            work_->Queue(
                [provider = &provider_, id, clock = clock_] {
                    auto repository = provider->GetRepository();
                    core::people::RemovePerson(*repository, id, *clock);
                    return core::people::LoadPeople(*repository);
                },
                [this, name](PeopleLoad load) {
                    Apply(std::move(load));
                    status_->setText(QStringLiteral("%1 was removed.").arg(name));
                },
                [this, name, enableAgain](std::exception_ptr e) {
                    ShowFailure(QStringLiteral("%1 was not removed").arg(name), e);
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

void PeoplePage::OnImportClicked() {
    const QString path = dialogs_.OpenFileName(this, QStringLiteral("Import people"),
                                               QStringLiteral("CSV (*.csv);;All files (*)"));
    if (path.isEmpty()) return;
    import_->setEnabled(false);
    using core::interchange::PeopleImport;
    struct Outcome {
        PeopleImport::Result Result;
        PeopleImport::Partial Partial;
        std::exception_ptr Failure;      // of the import, after which the page shows what the store holds
        std::optional<PeopleLoad> Load;  // none when the reload failed
        std::exception_ptr LoadFailure;
    };
    work_->Queue(
        [provider = &provider_, path, clock = clock_] {
            // Room for a UTF-16 or UTF-32 file whose text is within the import's own limit.
            const std::string text =
                ReadTextFileAsUtf8(path, 4 * static_cast<std::int64_t>(PeopleImport::kMaxFileBytes));
            auto repository = provider->GetRepository();
            Outcome outcome;
            try {
                outcome.Result = PeopleImport::Apply(*repository, text, *clock, &outcome.Partial);
            } catch (...) {
                outcome.Failure = std::current_exception();
            }
            try {
                outcome.Load = core::people::LoadPeople(*repository);
            } catch (...) {
                outcome.LoadFailure = std::current_exception();
            }
            return outcome;
        },
        [this](Outcome outcome) {
            if (outcome.Load) Apply(std::move(*outcome.Load));
            import_->setEnabled(true);
            const QString notReloaded = outcome.LoadFailure
                                            ? QStringLiteral("The list could not be reloaded: %1")
                                                  .arg(FailureText(outcome.LoadFailure))
                                            : QString();
            auto withReload = [&](const QString& text, const QString& separator) {
                return notReloaded.isEmpty() ? text : text + separator + notReloaded;
            };
            if (!outcome.Failure) {
                status_->setText(
                    withReload(QString::fromStdString(outcome.Result.ToString()), QStringLiteral(" ")));
                return;
            }
            if (!outcome.Partial.SavesBegan) {  // nothing was saved
                dialogs_.ShowMessage(this, QStringLiteral("Import failed"),
                                     withReload(kNotImported.arg(FailureText(outcome.Failure)), QStringLiteral("\n\n")));
                return;
            }
            const QString partial = QString::fromStdString(outcome.Partial.ToString());
            status_->setText(withReload(partial, QStringLiteral(" ")));
            const QString lead = outcome.Partial.PeopleSaved > 0
                                     ? QStringLiteral("The people could not all be imported: %1")
                                     : kNotImported;
            dialogs_.ShowMessage(
                this, QStringLiteral("Import failed"),
                withReload(lead.arg(FailureText(outcome.Failure)) + QStringLiteral("\n\n") + partial,
                           QStringLiteral("\n\n")));
        },
        [this](std::exception_ptr e) {
            import_->setEnabled(true);
            dialogs_.ShowMessage(this, QStringLiteral("Import failed"), kNotImported.arg(FailureText(e)));
        },
        true);
}

void PeoplePage::ShowFailure(const QString& lead, std::exception_ptr failure) {
    status_->setText(QStringLiteral("%1: %2").arg(lead, FailureText(failure)));
}

}  // namespace tavrel::app::people
