#pragma once
// Notes that a watched widget has been painted, for the page benchmarks' time to the first paint.
#include <QEvent>
#include <QObject>

namespace tavrel::bench {

class PaintWatch final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(o, e);
    }
};

}  // namespace tavrel::bench
