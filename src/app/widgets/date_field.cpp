#include "app/widgets/date_field.h"

#include <QAction>
#include <algorithm>
#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "app/resources/style_sheet.h"
#include "app/resources/style_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/field_mark.h"
#include "app/widgets/page_style.h"
#include "core/common/date_format.h"
#include "core/common/display_formats.h"
#include "core/scheduling/page_rules.h"

namespace tavrel::app::widgets {
namespace {

QDate ToQDate(Date d) { return QDate(d.Year(), d.Month(), d.Day()); }

Date FromQDate(const QDate& d) { return Date(d.year(), d.month(), d.day()); }

QString DateText(Date d) { return ToQString(FormatDate(d, kDateFormat, kInvariantLocale)); }

// A small calendar sheet in the text colour: a frame, its top bar and two rows of days.
QIcon CalendarIcon(const QColor& colour, qreal ratio) {
    constexpr int kSide = 16;
    QPixmap pixmap(static_cast<int>(kSide * ratio), static_cast<int>(kSide * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.5, 1.5);
    p.fillRect(QRectF(1.5, 2.5, 13, 3), colour);
    p.fillRect(QRectF(4, 0.5, 1.5, 3), colour);
    p.fillRect(QRectF(10.5, 0.5, 1.5, 3), colour);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) p.fillRect(QRectF(3.5 + col * 3.5, 7.5 + row * 3.5, 2, 2), colour);
    return QIcon(pixmap);
}

// Qt draws every day of a neighbouring month in the view's disabled text colour, over whatever background its
// format gives; today's mark there would hold a pale number on a pale mark, so that cell is drawn here.
class DayCalendar final : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;

    void SetToday(QDate today, const QColor& background, const QColor& mark, const QColor& text) {
        today_ = today;
        background_ = background;
        mark_ = mark;
        text_ = text;
    }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override {
        const bool neighbour = date.month() != monthShown() || date.year() != yearShown();
        if (date != today_ || !neighbour || date == selectedDate()) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        painter->save();
        painter->fillRect(rect, background_);
        painter->fillRect(rect, mark_);
        QFont font = painter->font();
        font.setBold(true);
        font.setUnderline(true);
        painter->setFont(font);
        painter->setPen(text_);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }

private:
    QDate today_;
    QColor background_, mark_, text_;
};

// The calendar, hidden until it opens, tells nothing of its current day while it is made.
DayCalendar* MakeCalendar(QWidget* popup) {
    UntoldWhileMade untold;
    return new DayCalendar(popup);
}

}  // namespace

DateField::DateField(Date date, Date today, QWidget* parent)
    : QLineEdit(parent),
      today_(today),
      popup_(new QFrame(this, Qt::Popup)),
      calendar_(MakeCalendar(popup_)) {
    setText(DateText(date));
    resources::MarkAs(this, resources::Target::DatePicker);
    // Room for a date and the calendar button. In the field's own sheet, since the style's minimum width would
    // replace a minimum set on the widget whenever the style polishes it; the font is the polished one.
    const int room = fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 30;
    setStyleSheet(QStringLiteral("QLineEdit{min-width:%1px;}").arg(room) +
                  InvalidMarkSheet(kInvalidProperty, resources::Target::DatePicker, true));
    open_ = addAction(QIcon(), QLineEdit::TrailingPosition);
    open_->setObjectName(QStringLiteral("openCalendar"));
    open_->setToolTip(QStringLiteral("Choose the date in a calendar"));
    open_->setText(QStringLiteral("Open the calendar"));
    UpdateIcon();

    popup_->setObjectName(QStringLiteral("dateFieldPopup"));
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    {
        UntoldWhileMade untold;
        layout->addWidget(calendar_);
        calendar_->setFirstDayOfWeek(Qt::Monday);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar_->setGridVisible(false);
    }

    connect(open_, &QAction::triggered, this, [this] { ShowCalendar(); });
    auto pick = [this](QDate picked) {
        SetValue(FromQDate(picked));
        popup_->hide();
        setFocus(Qt::PopupFocusReason);
        Q_EMIT editingFinished();
    };
    connect(calendar_, &QCalendarWidget::clicked, this, pick);
    connect(calendar_, &QCalendarWidget::activated, this, pick);
    connect(this, &QLineEdit::textChanged, this, [this] { UpdateMark(); });
}

std::optional<Date> DateField::Value() const { return core::scheduling::ParseDateEntry(text().toStdString()); }

void DateField::SetValue(Date date) { setText(DateText(date)); }

void DateField::SetCaption(const QString& caption) {
    setAccessibleName(caption);
    open_->setText(QStringLiteral("Open the calendar for %1").arg(caption));
}

bool DateField::IsMarkedInvalid() const { return property(kInvalidProperty).toBool(); }

void DateField::ShowCalendar() {
    StyleCalendar();
    calendar_->setSelectedDate(ToQDate(Value().value_or(today_)));
    popup_->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + popup_->height() > room.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup_->width())));
    }
    popup_->move(at);
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        ShowCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // QLineEdit selects only for Tab and a shortcut: a form that gives the field its keys (a new visit's first
    // field, a refused date) would have a typed date added to the one there. A click places the cursor, a day
    // picked keeps its date unselected, and the window coming back leaves the text as the user left it.
    switch (event->reason()) {
        case Qt::MouseFocusReason:
        case Qt::PopupFocusReason:
        case Qt::ActiveWindowFocusReason:
            return;
        default:
            selectAll();
    }
}

void DateField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (!styling_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) UpdateIcon();
}

void DateField::UpdateMark() {
    QString hint = ToQString(core::scheduling::kDateEntryHint);
    hint[0] = hint[0].toUpper();  // the hint follows the refusal inside a sentence; the tooltip starts one
    styling_ = true;
    const bool changed = SetMarked(this, kInvalidProperty, !Value(), hint);
    styling_ = false;
    if (changed) UpdateIcon();
}

void DateField::UpdateIcon() {
    if (!open_) return;  // styled while it is being made
    open_->setIcon(CalendarIcon(palette().color(QPalette::Text), devicePixelRatioF()));
}

// The calendar takes the look of the theme in force each time it opens.
void DateField::StyleCalendar() {
    const resources::Theme theme = resources::CurrentTheme();
    const resources::CalendarLook look = resources::CalendarLookOf(theme);
    popup_->setStyleSheet(QStringLiteral("QFrame#dateFieldPopup{background-color:%1;border:1px solid %2;}")
                              .arg(look.Background.name(), look.Outline.name()));
    calendar_->setStyleSheet(QString::fromStdString(resources::CalendarStyleSheet(theme)));
    QTextCharFormat day;
    day.setForeground(look.Text);
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d) calendar_->setWeekdayTextFormat(static_cast<Qt::DayOfWeek>(d), day);
    QTextCharFormat header = day;
    header.setFontWeight(QFont::Bold);
    calendar_->setHeaderTextFormat(header);
    QTextCharFormat today = day;
    today.setFontWeight(QFont::Bold);
    today.setFontUnderline(true);
    QColor mark = look.Accent;
    mark.setAlpha(theme == resources::Theme::Dark ? 0x58 : 0x40);  // lighter than the chosen day
    today.setBackground(mark);
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    calendar_->setDateTextFormat(ToQDate(today_), today);
    static_cast<DayCalendar*>(calendar_)->SetToday(ToQDate(today_), look.Background, mark, look.Text);
}

}  // namespace tavrel::app::widgets
