#pragma once
// A date field: the date as typed in the application's date format, or picked from a calendar that opens below
// the field (Monday first, today and the chosen day marked). A text that is no date marks the field at once and
// gives no date, so that a form refuses it instead of saving another day. Given the keys other than by a click
// or its calendar, it selects its text, as Qt's own date fields do, so that a typed date replaces it.
#include <QLineEdit>

#include <optional>

#include "core/common/date_time.h"

class QAction;
class QCalendarWidget;
class QFrame;

namespace tavrel::app::widgets {

class DateField final : public QLineEdit {
public:
    // The dynamic property that is true while the text is no date.
    static constexpr char kInvalidProperty[] = "invalidDate";

    DateField(Date date, Date today, QWidget* parent = nullptr);

    // The date of the text; none while the text is no date.
    std::optional<Date> Value() const;
    void SetValue(Date date);
    bool IsMarkedInvalid() const;

    // Opens the calendar on the field's date (on today while the text is no date).
    void ShowCalendar();
    QFrame* CalendarPopup() const { return popup_; }
    QCalendarWidget* Calendar() const { return calendar_; }
    QAction* CalendarAction() const { return open_; }
    // The field's name to assistive technology, its caption's text; the calendar button says it opens that date.
    void SetCaption(const QString& caption);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateMark();
    void UpdateIcon();
    void StyleCalendar();

    Date today_;
    QAction* open_ = nullptr;
    QFrame* popup_;
    QCalendarWidget* calendar_;
    bool styling_ = false;
};

}  // namespace tavrel::app::widgets
