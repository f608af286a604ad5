#pragma once
// Return and Enter press the button that has the keys in a window's pages, as they do in its dialogs (where
// Qt's auto-default does it for push buttons), and a tool button in the window or a dialog of it, so that
// every command answers both keys as it answers Space.
#include <QObject>

class QWidget;

namespace tavrel::app::widgets {

class ReturnPressesButtons final : public QObject {
public:
    // Watches the keys of `window`'s own widgets (not of its dialogs) while it lives.
    explicit ReturnPressesButtons(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OwnedByWindow(const QWidget* window) const;
    QWidget* window_;
};

}  // namespace tavrel::app::widgets
