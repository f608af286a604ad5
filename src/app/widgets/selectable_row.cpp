#include "app/widgets/selectable_row.h"

#include <QAbstractItemView>
#include <QEvent>

#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"

namespace tavrel::app {
namespace {

// Sets the view's rule for its appearance now; nothing when it already has it. A view whose sheet made its
// base transparent (no brush) shows the page behind it: the theme then tells the appearance.
void Refresh(QAbstractItemView* view) {
    const QBrush base = view->palette().brush(QPalette::Base);
    const bool seeThrough = base.style() == Qt::NoBrush || base.color().alpha() == 0;
    const bool dark = seeThrough ? resources::CurrentTheme() == resources::Theme::Dark : base.color().lightness() < 128;
    const QColor text = resources::PairColor("TextPrimary", dark ? resources::Theme::Dark : resources::Theme::Light);
    const QString sheet = QStringLiteral("QAbstractItemView::item{background:transparent;}"
                                         "QAbstractItemView::item:selected{background:%1;color:%2;}")
                              .arg(SelectedRowColour(dark).name(), text.name());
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

QColor SelectedRowColour(bool dark) {
    return resources::PairColor("SelectedRow", dark ? resources::Theme::Dark : resources::Theme::Light);
}

void ApplySelectableRowStyle(QAbstractItemView* view) {
    Refresh(view);
    view->installEventFilter(new ThemeFollower(view));
}

}  // namespace tavrel::app
