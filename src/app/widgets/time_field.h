#pragma once
// A time field: a time of day typed as hours and minutes. A text that is no time marks the field at once, as
// a date field is marked, so that the user sees it before a form refuses it.
#include <QLineEdit>
#include <optional>

#include "core/common/date_time.h"

namespace tavrel::app::widgets {

class TimeField final : public QLineEdit {
public:
    // The dynamic property that is true while the text is no time.
    static constexpr char kInvalidProperty[] = "invalidTime";

    // Fixed at the height of the row's other controls; the entries' own minimum height would stand above
    // them.
    TimeField(const QString& text, int height, QWidget* parent = nullptr);

    // The time of the text; none while the text is no time.
    std::optional<TimeOfDay> Value() const;
    bool IsMarkedInvalid() const;

    // The style sheet's minimum height replaces the fixed one whenever the field is styled again.
    QSize sizeHint() const override { return {QLineEdit::sizeHint().width(), height_}; }
    QSize minimumSizeHint() const override { return {QLineEdit::minimumSizeHint().width(), height_}; }

private:
    void UpdateMark();
    int height_;
};

}  // namespace tavrel::app::widgets
