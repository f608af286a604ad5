#pragma once
// A push button that cuts a text too long for it with an ellipsis and then shows the whole text as its
// tooltip, so that a long name never widens a form.
#include <QPushButton>

namespace tavrel::app::widgets {

class ElidedButton : public QPushButton {
public:
    explicit ElidedButton(QWidget* parent = nullptr);
    explicit ElidedButton(const QString& text, QWidget* parent = nullptr);

    // The whole text, shown as it is (markup and '&' included); the tooltip follows it. (QPushButton::setText
    // is hidden: it would leave the tooltip behind.)
    void SetText(const QString& text);
    // What the button shows: the text, cut to the room it has.
    QString ShownText() const;
    // The room for the text when the button is that wide: what its style leaves inside its margins.
    int TextRoom(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using QPushButton::setText;
    void UpdateToolTip();
};

}  // namespace tavrel::app::widgets
