#pragma once
// The people list's headings: the list's own header, fed by the model's headerData, in the heading band's
// look (bold secondary text on the panel background, a divider below). Each heading stands over its cells'
// content: the name after the row's side margin, a tick's centred over its box and wrapped at its words.
#include <QHeaderView>

namespace tavrel::app::people {

class PeopleHeader final : public QHeaderView {
public:
    explicit PeopleHeader(QWidget* parent = nullptr);

    static QFont HeadingFont(const QFont& base);
    // The content width a tick column needs: the wider of its box and its heading's longest word.
    int TickRoom(int column) const;
    // The room the name and address headings need on one line.
    int HeadingWidth(int column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString HeadingOf(int column) const;
    int TextFlags(int column) const;
};

}  // namespace tavrel::app::people
