#include "app/widgets/list_tab_stop.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QWidget>

#include <algorithm>

#include <utility>

#include "app/widgets/announcement.h"

namespace tavrel::app::widgets {

namespace {

class ListTabStop final : public QObject {
public:
    ListTabStop(QAbstractItemView* view, std::function<QModelIndex()> start, ListStart choose)
        : QObject(view),
          view_(view),
          widget_(view),
          model_(view->model()),
          start_(std::move(start)),
          choose_(choose) {
        // One stop: Tab leaves the list, the arrows move inside it (a table would walk its cells).
        view->setTabKeyNavigation(false);
        view->installEventFilter(this);
        if (model_) {
            for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
                connect(model_, signal, this, [this] { Follow(); });
            connect(model_, &QAbstractItemModel::modelReset, this, [this] { Follow(); });
            connect(model_, &QObject::destroyed, this, [this] { model_ = nullptr; });
        }
        Follow();
    }

    // The model's rows decide whether the list is a stop. The view is touched only as the widget it was made
    // as: a model that is the view's child sends its last reset while the view is being destroyed.
    void Follow() {
        const bool rows = model_ && model_->rowCount() > 0;
        widget_->setFocusPolicy(rows ? Qt::StrongFocus : Qt::ClickFocus);
        // New rows under the keys: they stand on the start row again, not on none (where an arrow would
        // begin from the top).
        if (rows && widget_->hasFocus()) StandOnStart();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::FocusIn && model_ && model_->rowCount() > 0)
            StandOnStart();
        return false;
    }

private:
    void StandOnStart() {
        if (view_->currentIndex().isValid()) return;
        QModelIndex index = start_ ? start_() : QModelIndex();
        if (!index.isValid()) index = model_->index(0, 0);
        // Current, and selected only where the list's commands act on the selected row: else reaching the
        // list changes no choice.
        view_->selectionModel()->setCurrentIndex(
            index, choose_ == ListStart::Chosen
                       ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                       : QItemSelectionModel::NoUpdate);
        view_->scrollTo(index);
    }

    QAbstractItemView* view_;
    QWidget* widget_;
    QAbstractItemModel* model_;
    std::function<QModelIndex()> start_;
    ListStart choose_;
};

class CurrentOnFocus final : public QObject {
public:
    explicit CurrentOnFocus(QAbstractItemView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // After the view's own focus, which a screen reader speaks as the list: the row comes last.
        if (watched == view_ && event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, [this] { Tell(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Tell() {
        if (!QAccessible::isActive() || !view_->hasFocus()) return;
        const QModelIndex current = view_->currentIndex();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view_);
        QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
        if (!current.isValid() || !table) return;
        QAccessibleInterface* cell = table->cellAt(current.row(), current.column());
        if (!cell) return;
        QAccessibleEvent focus(view_, QAccessible::Focus);
        focus.setChild(list->indexOfChild(cell));
        QAccessible::updateAccessibility(&focus);
    }

    QAbstractItemView* view_;
};

}  // namespace

void MakeListTabStop(QAbstractItemView* view, std::function<QModelIndex()> start, ListStart choose) {
    new ListTabStop(view, std::move(start), choose);
    TellCurrentOnFocus(view);
}

void TellCurrentOnFocus(QAbstractItemView* view) { new CurrentOnFocus(view); }

void LeaveRow(QAbstractItemView* view, int row, QWidget* otherwise) {
    QAbstractItemModel* model = view->model();
    const QModelIndex current = view->currentIndex();
    if (!model || !current.isValid() || current.row() != row) return;
    const int neighbour = row + 1 < model->rowCount() ? row + 1 : row - 1;
    if (neighbour < 0) {
        if (view->hasFocus() && otherwise && otherwise->isVisible() && otherwise->isEnabled())
            otherwise->setFocus(Qt::OtherFocusReason);
        return;
    }
    view->selectionModel()->setCurrentIndex(model->index(neighbour, current.column()),
                                            QItemSelectionModel::NoUpdate);
}

void StandAfterRemoval(QAbstractItemView* view, int row, int column, QWidget* otherwise, const QString& told,
                       ListStart choose) {
    QAbstractItemModel* model = view->model();
    const int rows = model ? model->rowCount() : 0;
    if (rows > 0) {
        const QModelIndex index = model->index(std::min(row, rows - 1), column);
        view->selectionModel()->setCurrentIndex(
            index, choose == ListStart::Chosen ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                               : QItemSelectionModel::NoUpdate);
        view->scrollTo(index);
        view->setFocus(Qt::OtherFocusReason);
    } else if (otherwise && otherwise->isVisible() && otherwise->isEnabled()) {
        otherwise->setFocus(Qt::OtherFocusReason);
    }
    Announce(view, told);
}

}  // namespace tavrel::app::widgets
