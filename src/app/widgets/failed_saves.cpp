#include "app/widgets/failed_saves.h"

#include <QLabel>
#include <algorithm>

namespace tavrel::app::widgets {

void FailedSaves::Show(const QString& text, QLabel* where) {
    std::erase_if(told_, [](const Told& t) { return t.since.hasExpired(kReadingMs); });
    if (!where) where = status_;
    Told t{text, where, {}};
    t.since.start();
    told_.push_back(std::move(t));
    where->setText(text);
}

QStringList FailedSaves::Unread() const {
    QStringList unread;
    for (auto it = told_.begin(); it != told_.end(); ++it) {
        // Still shown: the latest failure told in its place, whose text stands there.
        const bool latest =
            std::none_of(it + 1, told_.end(), [&](const Told& t) { return t.where == it->where; });
        const bool shown = latest && it->where->text() == it->text;
        if (shown || !it->since.hasExpired(kReadingMs)) unread.append(it->text);
    }
    return unread;
}

}  // namespace tavrel::app::widgets
