#include "app/shell/selectable_row.h"

#include <QAbstractItemView>

namespace tavrel::app {

void ApplySelectableRowStyle(QAbstractItemView* view) {
    const bool dark = view->palette().color(QPalette::Base).lightness() < 128;
    const QColor selected = dark ? kSelectedRowDark : kSelectedRowLight;
    view->setStyleSheet(QStringLiteral("QAbstractItemView::item{background:transparent;}"
                                       "QAbstractItemView::item:selected{background:%1;color:palette(text);}")
                            .arg(selected.name()));
}

}  // namespace tavrel::app
