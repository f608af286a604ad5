#pragma once
// The one drop-down of every page and form: a combo box, whose keys and whose accessible role (a combo box,
// expandable, named by its caption and its choice) come with it, in the look of the application's style sheet. Up, Down,
// Home and End choose on the closed box; Space, F4 and Alt+Down open its list on the chosen item, where Up
// and Down stop at the ends; Return goes to the form's default button. The list drops from the box's left
// edge, at least as wide as the box. A choice too long for the box is cut with an ellipsis and shown whole as
// the tooltip; the title stands in the box while nothing is chosen.
#include <QComboBox>
#include <QStringList>

namespace tavrel::app::widgets {

class DropDown : public QComboBox {
    Q_OBJECT
public:
    explicit DropDown(QWidget* parent = nullptr);

    // Replaces the items, shown as they are; chooses `current` (none when out of range) without a signal.
    void SetItems(const QStringList& items, int current = -1);
    QStringList Items() const;
    void SetTitle(const QString& title) {
        setPlaceholderText(title);
        ItemsChanged();
    }
    // The chosen item, else the title.
    QString CurrentTitle() const;
    // What a screen reader says of it: its caption (the accessible name given it) and its choice, "Month: June";
    // the choice alone when it has no caption, "nothing chosen" when there is no choice nor another title.
    QString SpokenName() const;
    QString SpokenValue() const;
    // What the box shows: CurrentTitle cut to its room.
    QString ShownText() const;
    // The room for the text when the box is that wide: inside its padding and before its chevron.
    int TextRoom(int width) const;

    void showPopup() override;
    // As wide as the widest item or the title needs.
    QSize sizeHint() const override;

protected:
    // Return and Enter go to the dialog's default button in every theme (the desktop's GTK theme would open the
    // list on them, as on Space); Space and Alt+Down open it.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateToolTip();
    void ItemsChanged();

    mutable QSize hint_;  // invalid until asked after a change
    QStringList set_;     // the items SetItems gave, until another change
};

}  // namespace tavrel::app::widgets
