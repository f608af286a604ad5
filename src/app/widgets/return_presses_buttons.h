#pragma once
// Return and Enter press the push button that has the keys in a window's pages, as they do in its dialogs
// (where Qt's auto-default does it), so that a command answers both keys wherever it stands.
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
    QWidget* window_;
};

}  // namespace tavrel::app::widgets
