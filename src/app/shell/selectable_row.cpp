#include "app/shell/selectable_row.h"

#include <QAbstractItemView>
#include <QEvent>

namespace tavrel::app {
namespace {

// Sets the view's rule for its appearance now; nothing when it already has it.
void Refresh(QAbstractItemView* view) {
    const bool dark = view->palette().color(QPalette::Base).lightness() < 128;
    const QString sheet = QStringLiteral("QAbstractItemView::item{background:transparent;}"
                                         "QAbstractItemView::item:selected{background:%1;color:palette(text);}")
                              .arg((dark ? kSelectedRowDark : kSelectedRowLight).name());
    if (view->styleSheet() != sheet) view->setStyleSheet(sheet);
}

// A theme change re-styles every widget: the view then takes the highlight of the new theme.
class ThemeFollower final : public QObject {
public:
    explicit ThemeFollower(QAbstractItemView* view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && !refreshing_ &&
            (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)) {
            refreshing_ = true;  // the view's own sheet re-styles it once more
            Refresh(view_);
            refreshing_ = false;
        }
        return false;
    }

private:
    QAbstractItemView* view_;
    bool refreshing_ = false;
};

}  // namespace

void ApplySelectableRowStyle(QAbstractItemView* view) {
    Refresh(view);
    view->installEventFilter(new ThemeFollower(view));
}

}  // namespace tavrel::app
