/*
 * Builds the meeting, lunch and outreach rows of the visit form from stored values and keeps the
 * user's choices in the row objects until Input or PersonId reads them. A row's view starts
 * without a parent, so whoever creates the row must place it. Choosers answer through callbacks,
 * perhaps later: the handler first checks that its button still exists, then stores the id,
 * refreshes label and spoken name, and raises Changed last. Signals are connected after the
 * initial values are set, so building a row reports no change. Drop-downs are reported as
 * positions, so the order of their items carries meaning.
 */
#include "app/circuit_overseer/visit_editors.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/resources/theme.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/time_field.h"
#include "core/scheduling/field_service_schedule.h"

namespace tavrel::app::circuit_overseer {

using core::events::VisitPlanEditing;
using core::scheduling::FieldServiceSchedule;
using resources::LocalProperty;

namespace {

// The rows' drop-downs stand under no caption of their own: what assistive technology names them.
const QString kDayName = QStringLiteral("Day");
const QString kWithName = QStringLiteral("With");
const QString kTypeName = QStringLiteral("Kind of call");

// Keeps the table's order, so a position in the drop-down is also the position in the day table
// that DayPosition yields and Input reports.
QStringList Labels(DayTable days) {
    QStringList labels;
    for (const auto& d : days) labels << Q(d.Label);
    return labels;
}

// A row's drop-down, as tall as the row's fields and buttons, named for assistive technology.
widgets::DropDown* Picker(const QStringList& items, int position, const QString& name) {
    auto* picker = new widgets::DropDown;
    picker->SetItems(items, position);
    picker->setAccessibleName(name);
    picker->setFixedHeight(32);
    return picker;
}

// The text is not checked here: Input later hands on whatever the field holds.
QLineEdit* TimeEdit(const QString& text, const QString& placeholder, std::string_view fontKey) {
    auto* edit = new widgets::TimeField(text, 32);  // as tall as the row's drop-downs and buttons
    edit->setPlaceholderText(placeholder);
    resources::SetLocal(edit, LocalProperty::FontSize, fontKey);
    return edit;
}

// A push button that cuts a text too long for it with an ellipsis and then shows the whole text as its tooltip,
// so that a long name never widens the form.
class NarrowElidedButton final : public widgets::ElidedButton {
public:
    // Also enters the outreach row's width sums through minimumSizeHint: two person buttons count
    // as 2 * 80 = 160.
    static constexpr int kMinimumWidth = 80;
    using widgets::ElidedButton::ElidedButton;
    // Without this the layout would take the button's own minimum width as the floor; only the
    // height still comes from QPushButton.
    QSize minimumSizeHint() const override { return {kMinimumWidth, QPushButton::minimumSizeHint().height()}; }
};

// The outreach row: the day, the time, with whom and the kind of call on the first line with the remove
// button; the companion and the person visited, each after its caption, beside them when the row is wide
// enough, else on a second line.
constexpr int kSpacing = 8;
// Used both to fix the time field's width and in the sum that decides when the row wraps, so the
// two cannot drift apart.
constexpr int kOutreachTimeWidth = 64;
// The least room of the "with" drop-down, which cuts its text with an ellipsis below its natural width.
constexpr int kWithMinimumWidth = 96;

// The width at which a drop-down shows the widest of its items whole: the text in the drop-down's own font and
// what its style keeps around the text (its padding, border and chevron).
int DropdownWidth(widgets::DropDown* picker) {
    picker->ensurePolished();  // the sheet gives the drop-down its font and padding
    const QFontMetricsF metrics(picker->font());
    qreal widest = 0;  // in fractions, as the drop-down measures when it cuts its text
    for (const QString& item : picker->Items()) widest = std::max(widest, metrics.horizontalAdvance(item));
    // Asking for the text room at a width of 1000 gives the style's share by subtraction. If 960
    // were left for text, the style keeps 40, and a widest item of 61.3 gives 62 + 1000 - 960 =
    // 102.
    constexpr int kWide = 1000;
    return static_cast<int>(std::ceil(widest)) + kWide - picker->TextRoom(kWide);
}

// A row that moves its people widget between the first and second line as its width crosses a
// threshold. It does nothing until Place has handed it the grid; after that each resize decides
// anew.
class ReflowRow final : public QWidget {
public:
    void Place(QGridLayout* grid, QWidget* people, int oneLineWidth, int twoLineWidth) {
        grid_ = grid;
        people_ = people;
        oneLineWidth_ = oneLineWidth;
        // The row may not shrink below its two-line width, as there is no third arrangement to
        // fall back to.
        setMinimumWidth(twoLineWidth);
        Reflow(width());
    }
    bool IsOneLine() const { return oneLine_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Reflow(event->size().width());
    }

private:
    void Reflow(int width) {
        // Resizes that arrive before Place have nothing to arrange.
        if (!grid_) return;
        const bool oneLine = width >= oneLineWidth_;
        // Resizing within the same arrangement leaves the grid alone. The indexOf test lets the
        // first call through: oneLine_ starts false, so a narrow row would otherwise look arranged
        // already and the people would never be added.
        if (oneLine == oneLine_ && grid_->indexOf(people_) >= 0) return;
        oneLine_ = oneLine;
        grid_->removeWidget(people_);
        // Below, the people span only the drop-downs' columns: a spanned column counts as filled and takes
        // its spacing, which would come out of the first line's room.
        if (oneLine) grid_->addWidget(people_, 0, 4);
        else
            grid_->addWidget(people_, 1, 0, 1, 4);
        // On one line the people take the free room; on two the "with" drop-down takes it up to its own width.
        grid_->setColumnStretch(2, oneLine ? 0 : 100);
        // On two lines column 4 is empty but still stretches, so room left once the "with"
        // drop-down reaches its maximum gathers there and the remove button stays at the right
        // edge.
        grid_->setColumnStretch(4, 1);
    }

    int oneLineWidth_ = 0;
    QGridLayout* grid_ = nullptr;
    QWidget* people_ = nullptr;
    bool oneLine_ = false;
};

widgets::ElidedButton* MakePersonButton(const QString& text, int padding) {
    auto* button = new NarrowElidedButton(text);
    button->setFixedHeight(32);
    resources::SetStyle(button, "SubtleButton");
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 0 %1px;").arg(padding));
    resources::SetLocal(button, LocalProperty::FontSize, "FontStep5");
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Passing the view to the constructor installs the grid as its layout, so the view must not have
// one yet.
QGridLayout* RowGrid(QWidget* view, int spacing) {
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(spacing);
    return grid;
}

// Runs a row's own callback from a copy, so that the row may be destroyed meanwhile.
void Raise(const std::function<void()>& request) {
    // A callback that was never set is skipped. The handlers call this as their last step, because
    // the row may be gone when it returns.
    if (auto copy = request) copy();
}

}  // namespace

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
QString Q(const std::string& s) { return Q(std::string_view(s)); }
// An absent text becomes a null QString.
QString Q(const Text& s) { return s ? Q(std::string_view(*s)) : QString(); }

QLabel* PlainLabel(const QString& text, std::string_view fontKey, std::string_view colourKey, bool bold) {
    auto* label = new QLabel(text);
    // Keeps text that looks like markup, such as "<b>", from being rendered as rich text.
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

QPushButton* CircleButton(const QString& glyph, std::string_view colour, QWidget* parent) {
    auto* button = new QPushButton(glyph, parent);
    button->setFixedSize(32, 32);
    resources::SetLocal(button, LocalProperty::BackgroundColor, colour);
    resources::SetLocal(button, LocalProperty::TextColor, "OnActionText");
    resources::SetLocal(button, LocalProperty::FontSize, "FontStep12");
    resources::SetLocal(button, LocalProperty::CornerRadius, "IconButtonCornerRadius");
    // The radius of 16 is half of the 32-point side, which turns the square into a circle. The
    // sheet repeats the size given to setFixedSize, so the numbers must change together.
    button->setStyleSheet(QStringLiteral("QPushButton{padding:0px;margin:0px;min-width:32px;max-width:32px;"
                                         "min-height:32px;max-height:32px;border-radius:16px;}"));
    return button;
}

QPushButton* RoundButton(QWidget* parent) {
    auto* button = CircleButton(kRoundButtonGlyph, "DangerRed", parent);
    button->setObjectName(QStringLiteral("RoundButton"));
    return button;
}

// The slot holds a host id but no name, so the host button starts empty until SetHostLabel is
// called.
SlotEditor::SlotEditor(const entities::CoFieldServiceSlot& slot, DayTable days, HostChooser chooser, bool removable,
                       QString noHostText)
    : days_(days),
      view_(new QWidget),
      day_(Picker(Labels(days), VisitPlanEditing::DayPosition(days, slot.Day), kDayName)),
      time_(TimeEdit(Q(FieldServiceSchedule::FormatTime(slot.Time)), kSlotTimePlaceholder, "FontStep7")),
      host_(MakePersonButton(QString(), 12)),
      last_(RoundButton(nullptr)),
      hostId_(slot.HostId),
      kingdomHall_(slot.HostIsKingdomHall) {
    // The guard stands in for the whole row: an answer that comes after the button is destroyed is
    // dropped before `this` is touched. It works as long as the editor lives at least as long as
    // its view.
    QPointer<widgets::ElidedButton> host = host_;
    QObject::connect(host_, &QPushButton::clicked, host_, [this, host, chooser]() {
        chooser(hostId_, [this, host](std::optional<HostChoice> choice) {
            // No choice means cancelled: the host stays and Changed is not raised.
            if (!host || !choice) return;
            hostId_ = choice->HostId;
            kingdomHall_ = choice->IsKingdomHall;
            SetHostLabel(choice->Label);
            Raise(Changed);
        });
    });
    removable_ = removable;
    if (removable) {
        // A removable row only asks to be removed; its owner does the removing.
        QObject::connect(last_, &QPushButton::clicked, last_, [this]() { Raise(RemoveRequested); });
    } else {
        // In a fixed row the same button clears the host instead. Id and Kingdom Hall flag go
        // together, since HasHost is true if either is set.
        QObject::connect(last_, &QPushButton::clicked, last_, [this, noHostText]() {
            hostId_.reset();
            kingdomHall_ = false;
            SetHostLabel(noHostText);
            Raise(Changed);
        });
    }
    QObject::connect(day_, &QComboBox::currentIndexChanged, day_, [this](int) { Raise(Changed); });
    QObject::connect(time_, &QLineEdit::textChanged, time_, [this] { Raise(Changed); });
    auto* grid = RowGrid(view_, 10);
    day_->setFixedWidth(150);
    time_->setFixedWidth(100);
    // Adding the widgets to the grid makes them children of the view, which then destroys them.
    grid->addWidget(day_, 0, 0);
    grid->addWidget(time_, 0, 1);
    grid->addWidget(host_, 0, 2);
    grid->addWidget(last_, 0, 3);
    grid->setColumnStretch(2, 1);
}

// Changes only the shown and spoken text: the stored host stays as it is and Changed is not
// raised.
void SlotEditor::SetHostLabel(const QString& label) {
    host_->SetText(label);
    Respeak();
}

void SlotEditor::SetSpokenName(const QString& meeting) {
    meeting_ = meeting;
    Respeak();
}

void SlotEditor::Respeak() {
    // Until the owner has named the meeting there is nothing to build the names from.
    if (meeting_.isEmpty()) return;
    time_->setAccessibleName(QStringLiteral("Time of %1").arg(meeting_));
    host_->setAccessibleName(QStringLiteral("Host of %1: %2").arg(meeting_, host_->text()));
    last_->setAccessibleName(removable_ ? QStringLiteral("Remove %1").arg(meeting_)
                                        : QStringLiteral("No host for %1").arg(meeting_));
}
QString SlotEditor::HostLabel() const { return host_->text(); }

// The day goes out as a position and the time as typed, even when it is incomplete.
core::events::SlotInput SlotEditor::Input() const {
    return {day_->currentIndex(), time_->text().toStdString(), hostId_, kingdomHall_};
}

void OutreachEditor::SetSpokenName(const QString& call) {
    call_ = call;
    Respeak();
}

// The spoken names contain the chosen people's names, so this must run after every change of a
// button's text as well as after a new call name.
void OutreachEditor::Respeak() {
    if (call_.isEmpty()) return;
    time_->setAccessibleName(QStringLiteral("Time of %1").arg(call_));
    companion_->setAccessibleName(QStringLiteral("%1 on %2: %3").arg(kCompanionTitle, call_, companion_->text()));
    target_->setAccessibleName(QStringLiteral("%1 on %2: %3").arg(kTargetTitle, call_, target_->text()));
    // No member keeps the remove button, so it is found by the object name the constructor gives
    // it.
    if (auto* remove = view_->findChild<QPushButton*>(QStringLiteral("removeCall")))
        remove->setAccessibleName(QStringLiteral("Remove %1").arg(call_));
}

LunchEditor::LunchEditor(DayOfWeek day, const QString& dayLabel, Optional<Guid> person, NameLookup nameOf,
                         PersonChooser chooser)
    : day_(day), person_(person), view_(new QWidget), button_(MakePersonButton(nameOf(person), 12)),
      clear_(RoundButton(nullptr)) {
    auto* label = new QLabel(dayLabel);
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(110);
    resources::SetLocal(label, LocalProperty::FontSize, "FontStep5");
    // The buttons of the days say which day's lunch they choose or clear.
    const auto show = [this, nameOf, dayLabel](widgets::ElidedButton* shown) {
        // The name is looked up from person_, so handlers must store the new id before they call
        // this.
        shown->SetText(nameOf(person_));
        shown->setAccessibleName(kLunchTitlePrefix + dayLabel + QStringLiteral(": ") + nameOf(person_));
    };
    show(button_);
    clear_->setAccessibleName(QStringLiteral("Nobody for the lunch on %1").arg(dayLabel));
    QPointer<widgets::ElidedButton> button = button_;
    QObject::connect(button_, &QPushButton::clicked, button_, [this, button, chooser, dayLabel, show]() {
        chooser(kLunchTitlePrefix + dayLabel, person_, [this, button, show](Optional<Guid> id) {
            if (!button) return;
            // A cancelled chooser answers the current id, so Changed is raised then too, although
            // the person is the same.
            person_ = id;
            show(button);
            Raise(Changed);
        });
    });
    QObject::connect(clear_, &QPushButton::clicked, clear_, [this, show]() {
        person_.reset();
        show(button_);
        Raise(Changed);
    });
    auto* grid = RowGrid(view_, 10);
    grid->addWidget(label, 0, 0, Qt::AlignVCenter);
    grid->addWidget(button_, 0, 1);
    grid->addWidget(clear_, 0, 2);
    grid->setColumnStretch(1, 1);
}

OutreachEditor::OutreachEditor(const entities::CoOutreachSlot& slot, NameLookup nameOf, PersonChooser companionChooser,
                               PersonChooser targetChooser)
    : view_(new ReflowRow),
      day_(Picker(Labels(VisitPlanEditing::OutreachDays()),
                  VisitPlanEditing::DayPosition(VisitPlanEditing::OutreachDays(), slot.Day), kDayName)),
      time_(TimeEdit(Q(FieldServiceSchedule::FormatTime(slot.Time)), kOutreachTimePlaceholder, "FontStep5")),
      with_(Picker({Q(entities::CoOutreachLabels::With(entities::CoOutreachWith::Overseer)),
                    Q(entities::CoOutreachLabels::With(entities::CoOutreachWith::Spouse))},
                   VisitPlanEditing::ChoicePosition(static_cast<std::int32_t>(slot.With)), kWithName)),
      type_(Picker({Q(entities::CoOutreachLabels::Type(entities::CoOutreachType::Targeted)),
                    Q(entities::CoOutreachLabels::Type(entities::CoOutreachType::Untargeted))},
                   VisitPlanEditing::ChoicePosition(static_cast<std::int32_t>(slot.Type)), kTypeName)),
      companion_(MakePersonButton(nameOf(slot.CompanionId), 10)),
      target_(MakePersonButton(nameOf(slot.TargetId), 10)),
      companionId_(slot.CompanionId),
      targetId_(slot.TargetId) {
    // Position 1 is the spouse, whose calls are locked to position 1 of the type, untargeted.
    // ApplyWithRule cannot be used here: it ends in RefreshTargetVisibility, which needs
    // targetCaption_, still null at this point.
    if (VisitPlanEditing::ClampChoice(with_->currentIndex()) == 1) {
        type_->setCurrentIndex(1);
        type_->setEnabled(false);
    }
    QObject::connect(with_, &QComboBox::currentIndexChanged, with_, [this](int) {
        // Going from the overseer with a targeted call to the spouse also moves the type from 0 to
        // 1, whose own handler raises Changed, so one click can report twice.
        ApplyWithRule();
        Raise(Changed);
    });
    QObject::connect(type_, &QComboBox::currentIndexChanged, type_, [this](int) {
        RefreshTargetVisibility();
        Raise(Changed);
    });
    QObject::connect(day_, &QComboBox::currentIndexChanged, day_, [this](int) { Raise(Changed); });
    QObject::connect(time_, &QLineEdit::textChanged, time_, [this] { Raise(Changed); });
    QPointer<widgets::ElidedButton> companion = companion_, target = target_;
    QObject::connect(companion_, &QPushButton::clicked, companion_, [this, companion, companionChooser, nameOf]() {
        companionChooser(kCompanionTitle, companionId_, [this, companion, nameOf](Optional<Guid> id) {
            if (!companion) return;
            companionId_ = id;
            companion->SetText(nameOf(id));
            Respeak();
            Raise(Changed);
        });
    });
    QObject::connect(target_, &QPushButton::clicked, target_, [this, target, targetChooser, nameOf]() {
        targetChooser(kTargetTitle, targetId_, [this, target, nameOf](Optional<Guid> id) {
            if (!target) return;
            targetId_ = id;
            target->SetText(nameOf(id));
            Respeak();
            Raise(Changed);
        });
    });
    auto* remove = RoundButton(nullptr);
    // Replaces the name set by RoundButton; Respeak searches for exactly this one.
    remove->setObjectName(QStringLiteral("removeCall"));
    QObject::connect(remove, &QPushButton::clicked, remove, [this]() { Raise(RemoveRequested); });
    auto* row = static_cast<ReflowRow*>(view_);
    auto* grid = RowGrid(row, kSpacing);
    grid->setVerticalSpacing(kSpacing);
    const int dayWidth = DropdownWidth(day_), withWidth = DropdownWidth(with_);
    const int typeWidth = DropdownWidth(type_);
    with_->setMinimumWidth(kWithMinimumWidth);
    // The drop-down may shrink to 96 but does not grow beyond its widest item; spare room goes
    // elsewhere.
    with_->setMaximumWidth(withWidth);
    with_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    day_->setFixedWidth(dayWidth);
    time_->setFixedWidth(kOutreachTimeWidth);
    type_->setFixedWidth(typeWidth);
    grid->addWidget(day_, 0, 0);
    grid->addWidget(time_, 0, 1);
    grid->addWidget(with_, 0, 2);
    grid->addWidget(type_, 0, 3);
    auto* people = new QWidget;
    auto* line = new QHBoxLayout(people);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kSpacing);
    companionCaption_ = PlainLabel(kCompanionTitle, "FontStep5", "TextSecondary");
    targetCaption_ = PlainLabel(kTargetTitle, "FontStep5", "TextSecondary");
    line->addWidget(companionCaption_);
    line->addWidget(companion_, 1);
    line->addWidget(targetCaption_);
    line->addWidget(target_, 1);
    // Column 4 of this line is left free for the people, which Place inserts.
    grid->addWidget(remove, 0, 6);
    // Four gaps separate the five items of the first line: day, time, "with", type and remove
    // button. With a day width of 110 and a type width of 120 this is 110 + 64 + 120 + 32 + 32 =
    // 358.
    const int fixedFirstLine = dayWidth + kOutreachTimeWidth + typeWidth + 32 + 4 * kSpacing;
    const int peopleWidth = companionCaption_->sizeHint().width() + targetCaption_->sizeHint().width() +
                            2 * companion_->minimumSizeHint().width() + 3 * kSpacing;
    // With that 358, the two-line minimum is 358 + 96 = 454. One line needs the full "with" width,
    // the people and a fifth gap: for 100 and 344 that is 358 + 100 + 344 + 8 = 810.
    row->Place(grid, people, fixedFirstLine + withWidth + peopleWidth + kSpacing, fixedFirstLine + kWithMinimumWidth);
    // Must come after the widgets are placed: both captions have to exist, and showing a widget
    // without a parent would open it as a window of its own.
    RefreshTargetVisibility();
}

void OutreachEditor::ApplyWithRule() {
    if (VisitPlanEditing::ClampChoice(with_->currentIndex()) == 1) {
        type_->setCurrentIndex(1);
        type_->setEnabled(false);
    } else {
        // Back with the overseer the type can be chosen again, but it stays at untargeted; the
        // earlier choice is not restored.
        type_->setEnabled(true);
    }
    RefreshTargetVisibility();
}

void OutreachEditor::RefreshTargetVisibility() {
    // The target id stays, so it comes back with type 0.
    const bool targeted = VisitPlanEditing::ClampChoice(type_->currentIndex()) == 0;
    target_->setVisible(targeted);
    targetCaption_->setVisible(targeted);
}

// The target id is passed on even while the type is untargeted and its button hidden, so the
// receiver must look at the type before using it.
core::events::OutreachInput OutreachEditor::Input() const {
    return {day_->currentIndex(), time_->text().toStdString(), with_->currentIndex(), type_->currentIndex(),
            companionId_, targetId_};
}

}  // namespace tavrel::app::circuit_overseer
