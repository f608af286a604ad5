#pragma once
// The rows of the visit form, built in code: a meeting (field service, pioneers, elders), a lunch and an
// outreach call. A row keeps what the user chose and reports it as the core's row input; it never writes
// into the visit.
#include <functional>
#include <span>
#include <string>

#include <QString>

#include "app/widgets/elided_button.h"
#include "core/common/guid.h"
#include "core/entities/events.h"
#include "core/events/visit_plan_editing.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tavrel::app::widgets {
class DropDown;
}

namespace tavrel::app::circuit_overseer {

namespace entities = core::entities;

inline const QString kRoundButtonGlyph = QStringLiteral("\u2212");
inline const QString kSlotTimePlaceholder = QStringLiteral("HH:mm");
inline const QString kOutreachTimePlaceholder = QStringLiteral("Time");
inline const QString kLunchTitlePrefix = QStringLiteral("Lunch on ");
inline const QString kCompanionTitle = QStringLiteral("Companion");
inline const QString kTargetTitle = QStringLiteral("Person visited");

struct HostChoice {
    Optional<Guid> HostId;
    bool IsKingdomHall = false;
    QString Label;
};
// Answers nothing (no change) or a choice.
using HostChooser = std::function<void(Optional<Guid> current, std::function<void(std::optional<HostChoice>)>)>;
// Answers the chosen id (the current one when cancelled).
using PersonChooser = std::function<void(const QString& title, Optional<Guid> current,
                                         std::function<void(Optional<Guid>)>)>;
using NameLookup = std::function<QString(Optional<Guid>)>;

using DayTable = std::span<const core::events::DayEntry>;

QString Q(std::string_view s);
QString Q(const std::string& s);
QString Q(const Text& s);
// A plain-text label in the font size and text colour of the keys.
QLabel* PlainLabel(const QString& text, std::string_view fontKey, std::string_view colourKey, bool bold = false);
// A 32-point circular icon button filled with the colour, white glyph.
QPushButton* CircleButton(const QString& glyph, std::string_view colour, QWidget* parent = nullptr);
// A round danger-coloured remove button.
QPushButton* RoundButton(QWidget* parent);

class SlotEditor {
public:
    SlotEditor(const entities::CoFieldServiceSlot& slot, DayTable days, HostChooser chooser, bool removable,
               QString noHostText);
    QWidget* View() const { return view_; }
    void SetHostLabel(const QString& label);
    // What a screen reader calls the meeting ("meeting 2", "the meeting with the pioneers"): its time field and
    // buttons are named after it.
    void SetSpokenName(const QString& meeting);
    QString HostLabel() const;
    bool HasHost() const { return hostId_.has_value() || kingdomHall_; }
    core::events::SlotInput Input() const;
    std::function<void()> RemoveRequested;
    // Its day, time or host changed.
    std::function<void()> Changed;

    widgets::DropDown* DayPicker() const { return day_; }
    QLineEdit* TimeEntry() const { return time_; }
    QPushButton* HostButton() const { return host_; }
    QPushButton* LastButton() const { return last_; }

private:
    void Respeak();

    DayTable days_;
    QString meeting_;
    bool removable_ = false;
    QWidget* view_;
    widgets::DropDown* day_;
    QLineEdit* time_;
    widgets::ElidedButton* host_;
    QPushButton* last_;
    Optional<Guid> hostId_;
    bool kingdomHall_ = false;
};

class LunchEditor {
public:
    LunchEditor(DayOfWeek day, const QString& dayLabel, Optional<Guid> person, NameLookup nameOf,
                PersonChooser chooser);
    QWidget* View() const { return view_; }
    DayOfWeek Day() const { return day_; }
    Optional<Guid> PersonId() const { return person_; }
    QPushButton* PersonButton() const { return button_; }
    QPushButton* ClearButton() const { return clear_; }
    // Its person changed.
    std::function<void()> Changed;

private:
    DayOfWeek day_;
    Optional<Guid> person_;
    QWidget* view_;
    widgets::ElidedButton* button_;
    QPushButton* clear_;
};

class OutreachEditor {
public:
    OutreachEditor(const entities::CoOutreachSlot& slot, NameLookup nameOf, PersonChooser companionChooser,
                   PersonChooser targetChooser);
    QWidget* View() const { return view_; }
    core::events::OutreachInput Input() const;
    void RefreshTargetVisibility();
    std::function<void()> RemoveRequested;
    // Any of its choices changed.
    std::function<void()> Changed;

    widgets::DropDown* DayPicker() const { return day_; }
    QLineEdit* TimeEntry() const { return time_; }
    widgets::DropDown* WithPicker() const { return with_; }
    widgets::DropDown* TypePicker() const { return type_; }
    QPushButton* CompanionButton() const { return companion_; }
    QPushButton* TargetButton() const { return target_; }
    QLabel* CompanionCaption() const { return companionCaption_; }
    QLabel* TargetCaption() const { return targetCaption_; }
    // What a screen reader calls the call ("call 2"): its time field and buttons are named after it.
    void SetSpokenName(const QString& call);

private:
    void ApplyWithRule();
    void Respeak();
    QWidget* view_;
    widgets::DropDown* day_;
    QLineEdit* time_;
    widgets::DropDown* with_;
    widgets::DropDown* type_;
    widgets::ElidedButton* companion_;
    widgets::ElidedButton* target_;
    QLabel* companionCaption_ = nullptr;
    QLabel* targetCaption_ = nullptr;
    Optional<Guid> companionId_;
    Optional<Guid> targetId_;
    QString call_;
};

}  // namespace tavrel::app::circuit_overseer
