#pragma once
// A button that opens a pull-down menu of its items; the selected item carries a check mark and is the
// button's text (the title while nothing is selected). Every setter rebuilds the menu; choosing an item other
// than the selected one selects it and emits SelectedIndexChanged. A text too long for the button is cut with
// an ellipsis and shown whole as the tooltip. Keys work it as a combo box: Up, Down, Home and End choose
// without opening it; Space, F4 and Alt+Down open it on the selected item; Return goes to the form's default
// button.
#include <QColor>
#include <QStringList>

#include "app/widgets/elided_button.h"

namespace tavrel::app::dialogs {

class ChoiceMenu;

class MenuPicker final : public widgets::ElidedButton {
    Q_OBJECT
public:
    explicit MenuPicker(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);  // selects nothing
    const QStringList& Items() const { return items_; }
    // Out of range (-1 included) counts as no selection.
    void SetSelectedIndex(int index);
    int SelectedIndex() const { return selected_; }
    void SetTitle(const QString& title);
    void SetTextColor(const QColor& color);
    // In pixels, rounded to whole ones; 0 or less: the default font, measured at 15.
    void SetFontSize(double size);
    void SetWidthRequest(int width);
    void SetHeightRequest(int height);

    // The text the button shows.
    QString CurrentTitle() const;
    QMenu* Menu() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void SelectedIndexChanged(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HasSelection() const { return selected_ >= 0 && selected_ < items_.size(); }
    void Rebuild();
    void Choose(int index);

    ChoiceMenu* menu_;
    QStringList items_;
    int selected_ = -1;
    QString title_;
    QColor textColor_;
    double fontSize_ = 0;
    int widthRequest_ = -1;
    int heightRequest_ = -1;
};

}  // namespace tavrel::app::dialogs
