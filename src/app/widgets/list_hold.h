#pragma once
// A page's lists held while the database cannot be opened: no rows and no scroll bar show over them, and they
// take no input; released, each gets its own scroll-bar setting back.
#include <QPointer>
#include <initializer_list>
#include <vector>

class QAbstractScrollArea;

namespace tavrel::app::widgets {

class ListHold {
public:
    ListHold() = default;
    explicit ListHold(std::initializer_list<QAbstractScrollArea*> lists);

    void Set(bool held);
    bool IsHeld() const { return held_; }

private:
    struct Held {
        QPointer<QAbstractScrollArea> list;
        Qt::ScrollBarPolicy policy;
    };
    std::vector<Held> lists_;
    bool held_ = false;
};

}  // namespace tavrel::app::widgets
