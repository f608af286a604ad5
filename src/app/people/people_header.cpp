/*
 * Measures and paints the headings of the people list from what the model's headerData gives at
 * that moment; no text is kept here. TextFlags decides for a column whether its heading wraps or
 * stays on one line, and both sizeHint and paintSection use it with HeadingFont, so the measured
 * height fits what is drawn. The height follows from the section widths, so the widths have to be
 * set before the size hint is asked for.
 */
#include "app/people/people_header.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/people/people_delegates.h"
#include "app/people/people_layout.h"
#include "app/people/people_model.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/page_look.h"

namespace tavrel::app::people {

using namespace widgets;

namespace {

QColor Colour(std::string_view stem) { return resources::ThemeColor(stem, resources::CurrentTheme()); }

}  // namespace

PeopleHeader::PeopleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("peopleHeadings"));
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setFocusPolicy(Qt::NoFocus);
    setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum would otherwise widen a column set narrower than it.
    setMinimumSectionSize(1);
    setStretchLastSection(false);
}

QFont PeopleHeader::HeadingFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(static_cast<int>(std::lround(resources::Size(kBodySize))));
    f.setBold(true);
    return f;
}

QString PeopleHeader::HeadingOf(int column) const {
    return model() ? model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

int PeopleHeader::TextFlags(int column) const {
    const int alignment =
        model() ? model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt() : 0;
    // A model that gives no alignment yields 0 here and falls back to left and vertically centred.
    return (alignment ? alignment : int(Qt::AlignLeft | Qt::AlignVCenter)) |
           (PeopleModel::IsTickColumn(column) ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
}

// Words are measured singly because the heading wraps between them: a box of 20 px and words of 30
// and 45 px give 46. The column spacing is not included.
int PeopleHeader::TickRoom(int column) const {
    const QFontMetrics metrics(HeadingFont(font()));
    int room = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    for (const QString& word : HeadingOf(column).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        room = std::max(room, metrics.horizontalAdvance(word) + 1);
    return room;
}

int PeopleHeader::HeadingWidth(int column) const {
    return QFontMetrics(HeadingFont(font())).horizontalAdvance(HeadingOf(column)) + 1;
}

QSize PeopleHeader::sizeHint() const {
    const QFontMetrics metrics(HeadingFont(font()));
    int text = metrics.height();
    for (int column = PeopleModel::Host; column <= PeopleModel::PublicWitnessing; ++column) {
        // The floor of 1 keeps the rectangle usable while a section is narrower than its spacing.
        const int width = std::max(1, sectionSize(column) - kColumnSpacing);
        text = std::max(
            text,
            metrics.boundingRect(QRect(0, 0, width, 1000), TextFlags(column), HeadingOf(column)).height());
    }
    // With text 30 px high and a padding of 6 this gives 43.
    return {QHeaderView::sizeHint().width(), text + 2 * kHeadingPadding + 1};  // and the divider
}

// Sections cannot be moved, so counting logical indexes also goes from left to right.
void PeopleHeader::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Colour(kPanelBackground));
    for (int column = 0; column < count(); ++column) {
        const QRect section(sectionViewportPosition(column), 0, sectionSize(column), height());
        if (section.intersects(event->rect())) paintSection(&painter, section, column);
    }
    painter.fillRect(QRect(0, height() - 1, width(), 1), Colour(kDivider));
}

void PeopleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const QString text = HeadingOf(logicalIndex);
    if (text.isEmpty()) return;
    // The extra pixel at the bottom keeps the text off the divider.
    QRect room =
        PeopleDelegate::ContentRect(rect, logicalIndex).adjusted(0, kHeadingPadding, 0, -kHeadingPadding - 1);
    const QFont font = HeadingFont(this->font());
    painter->save();
    painter->setFont(font);
    painter->setPen(Colour(kSecondaryText));
    const int flags = TextFlags(logicalIndex);
    painter->drawText(
        room, flags,
        flags & Qt::TextWordWrap ? text : QFontMetrics(font).elidedText(text, Qt::ElideRight, room.width()));
    painter->restore();
}

}  // namespace tavrel::app::people
